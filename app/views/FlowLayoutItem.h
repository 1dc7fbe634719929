#pragma once

// FlowLayout (QML): places its visible children (a Repeater's delegates included) left to right at
// their implicit sizes and wraps onto further lines when the next one would not fit its width, with
// `spacing` between neighbours and `lineSpacing` between lines; each child is centred vertically in
// its line. QML's Flow has one spacing for both and aligns children to the top of their line.
//
// Its implicit width is one line of everything; its implicit height follows its width, so a
// FlowLayout given a width (anchors, Layout.fillWidth) grows downwards:
//
//   FlowLayout { width: parent.width; spacing: 6; lineSpacing: 6; Text { ... } ExampleChip {} }

#include <QQuickItem>

namespace ambrel {

class FlowLayoutItem : public QQuickItem {
    Q_OBJECT

    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)

public:
    explicit FlowLayoutItem(QQuickItem* parent = nullptr);

    double spacing() const { return spacing_; }
    void setSpacing(double spacing);
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double lineSpacing);

signals:
    void spacingChanged();
    void lineSpacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;
    void componentComplete() override;

private:
    QList<QQuickItem*> laidOutChildren() const;
    void watch(QQuickItem* child);

    double spacing_ = 0;
    double lineSpacing_ = 0;
};

} // namespace ambrel
