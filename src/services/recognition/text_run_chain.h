#pragma once

#include "models/text_run.h"

#include <QList>

namespace markora {

// Chains pieces of text that follow each other along one baseline into words: the glyphs of
// the core reader, the word boxes of the public one (which parts words where the font
// changes, as before a diameter sign's figures).
class TextRunChain final
{
public:
    // Continues the open run when `piece` starts about where it ends, in its direction and
    // size; else opens a new run.
    void add(const TextRun &piece);
    // What comes next starts a run of its own (after a space).
    void close() { m_open = false; }
    const QList<TextRun> &runs() const { return m_runs; }
    QList<TextRun> takeRuns() { return std::move(m_runs); }

private:
    QList<TextRun> m_runs;
    bool m_open = false;
};

} // namespace markora
