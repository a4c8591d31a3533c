/*
 * Shows a plain screen for an opened drawing: a title bar with the drawing's name and a back
 * button, above a grid background with the name centred. Back pops the navigator when the context
 * holds one. The project id is only stored and returned.
 */
#include "screens/drawing_viewer_placeholder.h"

#include "main/navigator.h"
#include "widgets/app_fonts.h"
#include "widgets/grid_background.h"
#include "widgets/title_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace markora {

DrawingViewerPlaceholder::DrawingViewerPlaceholder(AppContext context, Drawing drawing,
                                                   QString projectId, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_drawing(std::move(drawing))
    , m_projectId(std::move(projectId))
{
    setObjectName(QStringLiteral("drawingViewer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new TitleBar(QStringLiteral("architecture"), m_drawing.name);
    bar->setBackVisible(true);
    connect(bar, &TitleBar::backRequested, this, [this] {
        if (m_context.navigator)
            m_context.navigator->pop();
    });
    layout->addWidget(bar);
    auto *body = new QLabel(m_drawing.name);
    body->setObjectName(QStringLiteral("drawingName"));
    // Plain text, so a drawing name shows exactly as typed and is never read as rich-text markup.
    body->setTextFormat(Qt::PlainText);
    body->setAlignment(Qt::AlignCenter);
    body->setFont(AppFonts::inter(15, QFont::Medium));
    layout->addWidget(new GridBackground(body), 1);
}

} // namespace markora
