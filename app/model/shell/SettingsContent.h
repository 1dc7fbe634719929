#pragma once

// SettingsContent: the words of the settings window, section by section, and the indexed
// folders it lists (each root's full path, as stored, in configuration order; read-only).
// QML reads it as a value, each field by its name (`words.lookHeader`, `words.folders`).
//
//   Indexed folders   one row per root
//   Look              Style: Colorful | Minimal, and what the two looks do
//   Menu bar          Show recent downloads in the menu bar (the tray icon's list)
//   Quick Search      the recorded shortcut, and the keys of the panel
//   (no header)       Index: Rebuild Index, and what rebuilding does

#include <QObject>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace ambrel {

struct SettingsContent {
    Q_GADGET
    Q_PROPERTY(QString foldersHeader MEMBER foldersHeader CONSTANT)
    Q_PROPERTY(QStringList folders MEMBER folders CONSTANT)
    Q_PROPERTY(QString lookHeader MEMBER lookHeader CONSTANT)
    Q_PROPERTY(QString styleLabel MEMBER styleLabel CONSTANT)
    Q_PROPERTY(QString lookCaption MEMBER lookCaption CONSTANT)
    Q_PROPERTY(QString menuBarHeader MEMBER menuBarHeader CONSTANT)
    Q_PROPERTY(QString menuBarToggle MEMBER menuBarToggle CONSTANT)
    Q_PROPERTY(QString menuBarCaption MEMBER menuBarCaption CONSTANT)
    Q_PROPERTY(QString quickSearchHeader MEMBER quickSearchHeader CONSTANT)
    Q_PROPERTY(QString shortcutLabel MEMBER shortcutLabel CONSTANT)
    Q_PROPERTY(QString quickSearchCaption MEMBER quickSearchCaption CONSTANT)
    Q_PROPERTY(QString recorderPrompt MEMBER recorderPrompt CONSTANT)
    Q_PROPERTY(QString recorderNone MEMBER recorderNone CONSTANT)
    Q_PROPERTY(QString recorderClear MEMBER recorderClear CONSTANT)
    Q_PROPERTY(QString shortcutUnavailable MEMBER shortcutUnavailable CONSTANT)
    Q_PROPERTY(QString indexLabel MEMBER indexLabel CONSTANT)
    Q_PROPERTY(QString rebuildTitle MEMBER rebuildTitle CONSTANT)
    Q_PROPERTY(QString rebuildCaption MEMBER rebuildCaption CONSTANT)

public:
    QString foldersHeader;
    QStringList folders;
    QString lookHeader;
    QString styleLabel;
    QString lookCaption;
    QString menuBarHeader;
    QString menuBarToggle;
    QString menuBarCaption;
    QString quickSearchHeader;
    QString shortcutLabel;
    QString quickSearchCaption;
    // The recorder: while it waits for keys, with no shortcut recorded, and its clear button.
    QString recorderPrompt;
    QString recorderNone;
    QString recorderClear;
    // Under the recorder when this desktop lets no application take keys.
    QString shortcutUnavailable;
    QString indexLabel;
    QString rebuildTitle;
    QString rebuildCaption;

    static SettingsContent make(const std::vector<std::string>& roots);
};

} // namespace ambrel
