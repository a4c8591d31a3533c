/*
 * Joins a piece onto the last run when its start lies just past that run's end, measured along the
 * run's own right and up directions.
 */
#include "services/recognition/text_run_chain.h"

#include <cmath>

namespace markora {

namespace {

double dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

} // namespace

void TextRunChain::add(const TextRun &piece)
{
    if (m_open && !m_runs.isEmpty()) {
        TextRun &run = m_runs.last();
        const QPointF offset = piece.start - run.end;
        const double along = dot(offset, run.right);
        const double across = dot(offset, run.up);
        // For a run of size 10: gap along from -3 to 2.5, across and size difference each under
        // 1.5, and direction within kSameDirection.
        if (TextRun::angleBetween(piece.angle, run.angle) < TextRun::kSameDirection
            && std::abs(piece.size - run.size) < 0.15 * run.size && along > -0.3 * run.size
            && along < 0.25 * run.size && std::abs(across) < 0.15 * run.size) {
            run.text += piece.text;
            run.end = piece.end;
            return;
        }
    }
    m_runs.append(piece);
    m_open = true;
}

} // namespace markora
