/*
 * Lays out the visible children in wrapped lines, and does all of that work in updatePolish. Every
 * setter, each child added or removed, each change to a child's implicit size or visibility, each
 * width change and component completion only calls polish(). The polish pass reads the children's
 * implicit sizes and asks FlowLayout for the implicit width (one unbounded line). It then gets the
 * implicit height at the width in use, and sizes and places each child. Children are watched
 * through connections made in itemChange and dropped when they are removed.
 */
#include "app/views/FlowLayoutItem.h"

#include "app/model/library/FlowLayout.h"

namespace ambrel {

FlowLayoutItem::FlowLayoutItem(QQuickItem* parent)
    : QQuickItem(parent)
{
}

void FlowLayoutItem::setSpacing(double spacing)
{
    // An equal value skips both the signal and a relayout, so a binding that sets the same spacing
    // again costs nothing.
    if (spacing == spacing_)
        return;
    spacing_ = spacing;
    emit spacingChanged();
    polish();
}

void FlowLayoutItem::setLineSpacing(double lineSpacing)
{
    if (lineSpacing == lineSpacing_)
        return;
    lineSpacing_ = lineSpacing;
    emit lineSpacingChanged();
    polish();
}

QList<QQuickItem*> FlowLayoutItem::laidOutChildren() const
{
    QList<QQuickItem*> children;
    // Placement follows childItems() order; hidden children are skipped, so they leave no gap in a
    // line.
    for (QQuickItem* child : childItems()) {
        // A Repeater places its delegates beside itself and takes no room.
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            children << child;
    }
    return children;
}

void FlowLayoutItem::watch(QQuickItem* child)
{
    // Each of these only schedules a polish; Qt runs one updatePolish before the next frame
    // however many times polish() was called.
    connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
}

void FlowLayoutItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemChildAddedChange) {
        watch(value.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Drops every connection from the removed child to this item, so a child moved to another
        // parent no longer triggers a relayout here.
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void FlowLayoutItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height is not watched, because updatePolish sets the implicit height itself and would
    // otherwise schedule itself again.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void FlowLayoutItem::componentComplete()
{
    QQuickItem::componentComplete();
    polish();
}

void FlowLayoutItem::updatePolish()
{
    const QList<QQuickItem*> children = laidOutChildren();
    std::vector<QSizeF> sizes;
    sizes.reserve(static_cast<std::size_t>(children.size()));
    for (QQuickItem* child : children)
        sizes.emplace_back(child->implicitWidth(), child->implicitHeight());
    const FlowLayout layout {spacing_, lineSpacing_};
    // With no width limit everything stays on one line, and that line's width becomes the implicit
    // width.
    setImplicitWidth(layout.sizeThatFits(sizes, std::nullopt).width());
    // Without a set or bound width the item lays out at its implicit width, so everything stays on
    // one line.
    const double available = widthValid() ? width() : implicitWidth();
    setImplicitHeight(layout.sizeThatFits(sizes, available).height());
    const auto positions = layout.positions(sizes, available);
    for (qsizetype i = 0; i < children.size(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        // sizes and positions are indexed like children, and each child is given exactly its
        // implicit size.
        children[i]->setSize(sizes[at]);
        children[i]->setPosition(positions[at]);
    }
}

} // namespace ambrel
