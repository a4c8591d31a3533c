/*
 * Four functions return the fixed prompt texts, each written as a raw string literal so that
 * quotes, braces, signs and line breaks go in unescaped; nothing is read or stored, so every call
 * gives the same text. Each raw string ends at the first )PROMPT" it meets, so no prompt may
 * contain that sequence.
 */
#include "services/recognition/recognition_prompts.h"

// These texts are part of the protocol with the recognition service: the service (and the
// model behind it) is tuned to them, so they are sent byte for byte, including the leading
// spaces and the final line break.

namespace markora::RecognitionPrompts {

// Asks the vision model for every callout of a region, as a JSON array.
QString region()
{
    // The text starts right after the opening delimiter with no indentation and ends with a line
    // break. Its JSON example fixes the fields each array element is expected to carry: a balloon
    // number, two corners as fractions of the image (normalizedX/Y and normalizedX2/Y2), the
    // description, gdtType, nominal, plus and minus tolerances, limits, datum, method and
    // criticality. The answer is asked to use one of the fourteen gdtType names listed, or an
    // empty string when unsure.
    return QStringLiteral(
        R"PROMPT(You are an engineering drawing inspector. Find ONLY inspection dimensions and GD&T callouts in this image.

INCLUDE:
• Diameters: Ø30.00, Ø25.00+0.02/-0.0, R0.25
• Linear:    10.0±0.1, 76.6, 140.22
• Chamfers:  0.5×45°, 0.5×45 BOTH SIDES
• GD&T frames: any feature control frame box containing a symbol + tolerance + optional datum

EXCLUDE: company name, address, drawing number, revision, date, title block
text, stamp text (QA COPY), names (SIGN, CHD, APD, DRN), general notes.

For GD&T frames, set "gdtType" from this list ONLY — choose by the SHAPE you see:
  straightness   = single horizontal line  —
  flatness       = parallelogram shape  ▱
  circularity    = single circle  ○
  cylindricity   = oval with wave inside
  parallelism    = two parallel diagonal lines  //
  perpendicularity = upside-down T shape  ⊥
  angularity     = two lines forming an angle  ∠
  profile_of_line   = open arc  ⌒
  profile_of_surface = arc with base line  ⌓
  position       = circle with crosshair  ⊕
  concentricity  = two concentric circles  ◎
  symmetry       = three horizontal parallel lines  ≡
  runout         = single diagonal arrow  ↗
  total_runout   = two diagonal arrows  ↗↗

DO NOT default to "perpendicularity" — look carefully at the actual symbol shape.
Set "gdtType" to "" if you are not confident.

Return JSON array — example with flatness and position:
[{"balloonNumber":1,"normalizedX":0.2,"normalizedY":0.3,"normalizedX2":0.7,
"normalizedY2":0.4,"featureDescription":"▱ 0.05","gdtType":"flatness",
"nominalValue":"0.05","tolerancePlus":"","toleranceMinus":"","upperLimit":"",
"lowerLimit":"","datumReference":"","measurementMethod":"CMM","criticality":"minor"},
{"balloonNumber":2,"normalizedX":0.2,"normalizedY":0.5,"normalizedX2":0.8,
"normalizedY2":0.6,"featureDescription":"⊕ 0.03 A B","gdtType":"position",
"nominalValue":"0.03","tolerancePlus":"","toleranceMinus":"","upperLimit":"",
"lowerLimit":"","datumReference":"A B","measurementMethod":"CMM","criticality":"major"}]
Return ONLY the JSON array.
)PROMPT");
}

// Asks for the one callout inside a small rectangle, as a JSON object.
QString precision()
{
    // Unlike region(), every line here keeps six leading spaces, and the text ends with a line
    // break followed by six spaces; all of them are sent. The object asked for carries the
    // description and measurement fields of a region element but no balloon number, corners,
    // gdtType or datum.
    return QStringLiteral(
        R"PROMPT(      You are an expert precision OCR engine for engineering blueprints. Read everything visible in this crop image.

      CRITICAL OCR ACCURACY INSTRUCTIONS:
      1. Read ALL characters from left to right. Do NOT omit leading digits (e.g. read "140.00", NOT "40.00"; read "360.00", NOT "60.00"; read "290.00", NOT "90.00").
      2. If the dimension is enclosed inside a rectangular box, it is an ASME Basic Dimension. Return it as "[140.00]" or "140.00".
      3. Capture all symbols: Ø (diameter), ± (plus/minus), R (radius), ° (degrees), GD&T frames (e.g. [⏥ 0.02 | A]).
      4. If there is a stacked tolerance (+0.05 / -0.01), capture both bounds.

      RETURN this JSON:
      {
        "featureDescription": "exact text as seen (e.g. [140.00] or 290.00 ±0.15)",
        "nominalValue": "main numeric value (e.g. 140.00 or 290.00)",
        "tolerancePlus": "plus tolerance if present",
        "toleranceMinus": "minus tolerance if present",
        "upperLimit": "",
        "lowerLimit": "",
        "measurementMethod": "CMM",
        "criticality": "minor"
      }
      ALWAYS return valid JSON with non-empty featureDescription.
      )PROMPT");
}

// The plainer second attempt when the first answer held no description.
QString retry()
{
    // Indented by eight spaces throughout. Its template repeats the eight fields of precision(),
    // filled only for method and criticality, so an answer to either prompt has the same shape.
    return QStringLiteral(
        R"PROMPT(        Look at this image. What text, numbers, or symbols do you see?
        Write them exactly as they appear.
        Return ONLY this JSON:
        {"featureDescription": "everything you see", "nominalValue": "", "tolerancePlus": "", "toleranceMinus": "", "upperLimit": "", "lowerLimit": "", "measurementMethod": "CMM", "criticality": "minor"}
        No matter what — always put something in featureDescription.
        )PROMPT");
}

// Asks for the name of the GD&T symbol in a small cell.
QString symbol()
{
    // The answer is asked to be a single bare word: one of the same fourteen names region() offers
    // for gdtType, or none. The rules about size tell large arcs of the drawing apart from the
    // small mark, and circularity is allowed only for one lone complete circle with no other
    // marks.
    return QStringLiteral(
        R"PROMPT(You are examining a TINY crop from an engineering drawing to identify a GD&T symbol.

IMPORTANT BACKGROUND WARNING:
The crop may contain large arcs, circles, or curves from the mechanical drawing (e.g. a stator bore circle, bore outline). These background elements are NOT GD&T symbols — they are large, spanning most of the image.
The actual GD&T symbol is SMALL and appears as a simple 2D mark.

RULE: If you see a large arc or curve filling most of the image → that is BACKGROUND. Look for a small distinct mark.
RULE: Only call "circularity" if you see one small COMPLETE circle with no other marks.
RULE: If the image appears mostly blank, white, or shows only drawing geometry → return none.

GD&T symbols to match (all are SMALL marks):

  concentricity   = TWO concentric circles ◎ — small bullseye, inner ring inside outer ring
  circularity     = ONE small complete circle ○ — single ring, no arrows, no inner ring
  position        = small circle with crosshair ⊕
  total_runout    = TWO diagonal arrows ↗↗ — two strokes each ending in an arrowhead, V/fork shape
  runout          = ONE diagonal arrow ↗ — single stroke with one arrowhead
  parallelism     = two short diagonal slash lines //  (no arrowheads, just two parallel strokes)
  flatness        = small slanted parallelogram ▱ (tilted rectangle, no arrows)
  perpendicularity= upside-down T ⊥
  straightness    = short horizontal line —
  cylindricity    = oval with wavy line inside
  angularity      = angle/chevron ∠
  profile_of_line = open arc ⌒
  profile_of_surface = arc with base line ⌓
  symmetry        = three short horizontal lines ≡

Reply with ONLY one name. If unclear or only background visible: none
)PROMPT");
}

} // namespace markora::RecognitionPrompts
