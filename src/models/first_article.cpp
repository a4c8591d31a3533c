/*
 * Writes a FirstArticle as compact JSON text and reads it back, turning anything missing or
 * malformed into empty fields instead of an error. Kind and Scope travel as the words toJson
 * writes, and materials and tests as arrays of objects.
 */
#include "models/first_article.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// QJsonValue::toString gives an empty string for a missing key or a non-string value, so every
// text field reads as empty rather than failing.
QString textOf(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

} // namespace

bool FirstArticleMaterial::isBlank() const
{
    // Fields holding only whitespace count as blank.
    return name.trimmed().isEmpty() && specification.trimmed().isEmpty() && code.trimmed().isEmpty()
        && supplierCode.trimmed().isEmpty() && customerApproval.trimmed().isEmpty()
        && certificate.trimmed().isEmpty();
}

bool FirstArticleTest::isBlank() const
{
    return procedure.trimmed().isEmpty() && acceptanceReport.trimmed().isEmpty();
}

QString FirstArticle::toJson() const
{
    // An empty record stores "" instead of an object of empty strings.
    if (isEmpty())
        return {};
    QJsonArray materialRows;
    for (const FirstArticleMaterial &m : materials) {
        materialRows.append(QJsonObject {{u"name"_s, m.name}, {u"specification"_s, m.specification},
            {u"code"_s, m.code}, {u"supplierCode"_s, m.supplierCode},
            {u"customerApproval"_s, m.customerApproval}, {u"certificate"_s, m.certificate}});
    }
    QJsonArray testRows;
    for (const FirstArticleTest &t : tests) {
        testRows.append(QJsonObject {
            {u"procedure"_s, t.procedure}, {u"acceptanceReport"_s, t.acceptanceReport}});
    }
    const QJsonObject object {{u"serialNumber"_s, serialNumber}, {u"reportNumber"_s, reportNumber},
        {u"purchaseOrder"_s, purchaseOrder}, {u"supplierCode"_s, supplierCode},
        {u"additionalChanges"_s, additionalChanges}, {u"processReference"_s, processReference},
        {u"kind"_s, kind == Kind::assembly ? u"assembly"_s : u"detail"_s},
        {u"scope"_s, scope == Scope::partial ? u"partial"_s : u"full"_s},
        {u"partialReason"_s, partialReason}, {u"materials"_s, materialRows},
        {u"tests"_s, testRows}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

FirstArticle FirstArticle::fromJson(const QString &json)
{
    // Empty or whitespace-only text is the stored form of an empty record, so parsing is skipped.
    if (json.trimmed().isEmpty())
        return {};
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // A parse error or a top-level array also gives the empty record.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject o = document.object();
    FirstArticle fa;
    fa.serialNumber = textOf(o, u"serialNumber"_s);
    fa.reportNumber = textOf(o, u"reportNumber"_s);
    fa.purchaseOrder = textOf(o, u"purchaseOrder"_s);
    fa.supplierCode = textOf(o, u"supplierCode"_s);
    fa.additionalChanges = textOf(o, u"additionalChanges"_s);
    fa.processReference = textOf(o, u"processReference"_s);
    // Only the exact words written by toJson pick assembly or partial. Any other text, or none,
    // reads as detail and full.
    fa.kind = textOf(o, u"kind"_s) == u"assembly" ? Kind::assembly : Kind::detail;
    fa.scope = textOf(o, u"scope"_s) == u"partial" ? Scope::partial : Scope::full;
    fa.partialReason = textOf(o, u"partialReason"_s);
    // A non-array value iterates as empty, and a non-object element becomes a row of empty
    // strings. The braced values follow member order: name, specification, code, supplierCode,
    // customerApproval, certificate.
    for (const QJsonValue &v : o.value(u"materials"_s).toArray()) {
        const QJsonObject m = v.toObject();
        fa.materials.append({textOf(m, u"name"_s), textOf(m, u"specification"_s),
            textOf(m, u"code"_s), textOf(m, u"supplierCode"_s), textOf(m, u"customerApproval"_s),
            textOf(m, u"certificate"_s)});
    }
    for (const QJsonValue &v : o.value(u"tests"_s).toArray()) {
        const QJsonObject t = v.toObject();
        fa.tests.append({textOf(t, u"procedure"_s), textOf(t, u"acceptanceReport"_s)});
    }
    return fa;
}

} // namespace markora
