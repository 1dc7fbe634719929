#pragma once
// FileSelectionController: the face of the grid's and the list's selection rules for QML. It
// keeps the keyboard cursor (the path of the file last clicked or moved to, never drawn) of
// one view over one list of files and writes every change to the model's selection and
// preview. A view makes one: FileSelectionController { model: AppModel; files: AppModel.files }.
// Main thread only.

#include "app/model/ScreenFace.h"
#include "app/model/library/FileGrid.h"
#include "app/model/lists/FileListModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>
#include <string>

namespace ambrel {

class FileSelectionController : public ScreenFace {
    Q_OBJECT
    Q_PROPERTY(ambrel::FileListModel* files READ files WRITE setFiles NOTIFY filesChanged)
    // Row of the cursor in the list; -1 without one or when its file is no longer listed.
    Q_PROPERTY(int cursorRow READ cursorRow NOTIFY cursorChanged)
    // Height of the cards' thumbnail areas as a fraction of their width.
    Q_PROPERTY(double cardRatio READ cardRatio NOTIFY cardRatioChanged)
    // Some file carries a search snippet (the cards keep room for it).
    Q_PROPERTY(bool hasSnippets READ hasSnippets NOTIFY cardRatioChanged)

public:
    explicit FileSelectionController(QObject* parent = nullptr);

    FileListModel* files() const { return files_; }
    void setFiles(FileListModel* files);
    int cursorRow() const;
    const std::optional<std::string>& cursor() const { return cursor_; }
    double cardRatio() const { return cardRatio_; }
    bool hasSnippets() const { return hasSnippets_; }

    // The columns and card side of a grid of that width; `innerSide` of a card.
    Q_INVOKABLE ambrel::GridGeometry geometry(
        double width, double padding, double spacing, double cardSize) const;
    Q_INVOKABLE double innerSide(double side) const;

    // A click on a row with the modifiers held (Qt::KeyboardModifiers).
    Q_INVOKABLE void click(int row, int modifiers);
    // An arrow key; the row moved to, or -1 when the key is not handled (no files).
    Q_INVOKABLE int move(int step, bool extend);
    // Space: closes the preview, or shows the cursor's file when it is selected, else the
    // first selected one, else the first listed.
    Q_INVOKABLE void togglePreview();
    // Return and double-click: the selected paths, for FileActions.openFiles.
    Q_INVOKABLE QStringList selectedPaths() const;
    // The paths a row's context menu acts on.
    Q_INVOKABLE QStringList menuPaths(int row) const;
    // The row a context menu opened from the keyboard stands at (see keyboardMenuIndex); -1
    // when no selected file is listed.
    Q_INVOKABLE int keyboardMenuRow() const;
    // Clicking where there is no file.
    Q_INVOKABLE void clearSelection();
    // The path of the cursor as text; empty without one.
    Q_INVOKABLE QString cursorPath() const;

signals:
    void filesChanged();
    void cursorChanged();
    void cardRatioChanged();

private:
    const std::vector<FileRecord>& records() const;
    std::optional<std::string> pathAt(int row) const;
    void apply(const struct GridSelection& state);
    void updateCardRatio();

    QPointer<FileListModel> files_;
    std::optional<std::string> cursor_;
    double cardRatio_ = 0.8;
    bool hasSnippets_ = false;
};

} // namespace ambrel
