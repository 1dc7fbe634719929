#pragma once

// SettingsContent: the words of the settings window, section by section, and the indexed
// folders it lists (each root's full path, as stored, in configuration order; read-only).
//
//   Indexed folders   one row per root
//   Look              Style: Colorful | Minimal, and what the two looks do
//   Menu bar          Show recent downloads in the menu bar (the tray icon's list)
//   Quick Search      the recorded shortcut, and the keys of the panel
//   (no header)       Index: Rebuild Index, and what rebuilding does

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <string>
#include <vector>

namespace ambrel {

struct SettingsContent {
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
    // Every field by its name; `folders` as a list of texts.
    QVariantMap toMap() const;
};

} // namespace ambrel
