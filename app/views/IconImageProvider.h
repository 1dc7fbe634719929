#pragma once

// The two icon image providers of the QML engine:
//   image://symbol/<symbol>/<rrggbb or aarrggbb>  a model symbol, drawn in that colour
//   image://fileicon/<name>,<name>,...           the first of these theme icons that exists,
//                                                 in its own colours (a file's icon names,
//                                                 FileDisplay.iconNames)
// An unknown symbol or icon gives an empty image of the asked size, so nothing is drawn.
// Both render at the requested source size (32 × 32 when none is given).

#include <QQuickImageProvider>

namespace ambrel {

class SymbolImageProvider : public QQuickImageProvider {
public:
    SymbolImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

class FileIconImageProvider : public QQuickImageProvider {
public:
    FileIconImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace ambrel
