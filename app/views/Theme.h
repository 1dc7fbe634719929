#pragma once

// Theme: the look every screen draws with, as one QML singleton.
//   - Appearance: "system" follows the desktop's palette (dark when its window colour is dark);
//     "light" and "dark" force a palette, set on the application too so that the Fusion
//     controls agree. The launch argument -AmbrelAppearance light|dark chooses it.
//   - Colours: background, contentBackground, primary (text) with its lighter secondary,
//     tertiary and quaternary forms, accent (selection), selectedText, separator.
//   - Tints: tint("blue") for the 13 named colours the model assigns (Destination tints), in a
//     light and a dark variant, plus "secondary" and "accent". Under the minimal look (style
//     "minimal", AppearanceStyle) every tint is grey; "secondary" stays secondary.
//   - Fonts: font("headline"), font("callout", Font.DemiBold), ... sized from the application
//     font: largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote,
//     caption, caption2.
//   - withOpacity(color, 0.06): QML of this Qt has no Qt.alpha.
//   - follow(window): the window's controls (Fusion) take the theme's palette now and after
//     every change; the main window and the screen tests' windows call it.
//
//   Rectangle { color: Theme.withOpacity(Theme.tint(model.tint), 0.15) }

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QQuickWindow>
#include <QStringList>

namespace ambrel {

class Theme : public QObject {
    Q_OBJECT

    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY changed)
    Q_PROPERTY(QString style READ style WRITE setStyle NOTIFY changed)
    Q_PROPERTY(bool minimal READ minimal NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor contentBackground READ contentBackground NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor quaternary READ quaternary NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor selectedText READ selectedText NOTIFY changed)
    Q_PROPERTY(QColor separator READ separator NOTIFY changed)

public:
    // The one instance, made on first use.
    static Theme* instance();

    QString appearance() const { return appearance_; }
    // "system", "light" or "dark"; anything else reads as "system".
    void setAppearance(const QString& appearance);
    QString style() const;
    // An AppearanceStyle raw value; anything else is colourful.
    void setStyle(const QString& style);
    bool minimal() const { return minimal_; }
    bool dark() const;

    QColor background() const;
    QColor contentBackground() const;
    QColor primary() const;
    QColor secondary() const;
    QColor tertiary() const;
    QColor quaternary() const;
    QColor accent() const;
    QColor selectedText() const;
    QColor separator() const;

    // A named tint; an unknown name gives the secondary colour.
    Q_INVOKABLE QColor tint(const QString& name) const;
    Q_INVOKABLE QColor withOpacity(const QColor& color, double opacity) const;
    // A text style's font; weight -1 keeps the style's own.
    Q_INVOKABLE QFont font(const QString& textStyle, int weight = -1) const;
    // Gives the window's controls the theme's palette, now and whenever it changes.
    Q_INVOKABLE void follow(QQuickWindow* window);

    // The 13 tint names of the model, in a fixed order.
    static const QStringList& tintNames();
    // The value of -AmbrelAppearance among launch arguments; "system" without one.
    static QString appearanceFromArguments(const QStringList& arguments);
    // The palette of the current appearance.
    QPalette palette() const;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Theme();

    QString appearance_ = QStringLiteral("system");
    bool minimal_ = false;
};

} // namespace ambrel
