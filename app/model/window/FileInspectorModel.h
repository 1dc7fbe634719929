#pragma once
// FileInspectorModel: the inspector column's face of the AppModel for QML. It follows the
// model's selection and lists: the state (one file, several, nothing), the placeholder texts,
// and for one file its title, thumbnail roles and the rows of its sections (InspectorContent).
//
// For the shown file two reads run off the main thread: its media metadata (the fallback for
// dimensions, duration and camera, the only source of a PDF's page count), read by the
// extraction helper so that no untrusted file is decoded in the application, and its stored
// text from the index. They run once per selected path: selecting another file starts both
// anew and drops what the previous ones bring; a new version of the same file's record (after a
// reload) shows its new values at once, keeps what was read and reads nothing again. A failing
// text read shows like a file without text.
//
// QML makes one per inspector: FileInspectorModel { model: AppModel }. Main thread only.

#include "app/model/ScreenFace.h"
#include "app/model/lists/ValueListModel.h"
#include "app/model/window/InspectorContent.h"
#include "app/model/window/InspectorFile.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ambrel {

class FileInspectorModel : public ScreenFace {
    Q_OBJECT
    // "file", "several" or "nothing".
    Q_PROPERTY(QString state READ stateName NOTIFY changed)
    // The placeholder of "several" and "nothing".
    Q_PROPERTY(ambrel::InspectorPlaceholder placeholder READ placeholder NOTIFY changed)
    // The shown file: {path, url, name, titleLine, contentType, category, isScreenshot,
    // modifiedAt, fillsThumbnail (false for videos, else undefined), folder, hasDownload,
    // source, address: {text, url, help}, its url empty for none}; empty for no file.
    Q_PROPERTY(ambrel::InspectorFile file READ file NOTIFY changed)
    // The rows {label, value} of the Information and Details sections, as lists that change by
    // row: the details read later come in beside the rows already shown.
    Q_PROPERTY(ambrel::IdentityListModel* informationRows READ informationRowsForView CONSTANT)
    Q_PROPERTY(ambrel::IdentityListModel* detailRows READ detailRowsForView CONSTANT)
    Q_PROPERTY(bool hasText READ hasText NOTIFY changed)
    Q_PROPERTY(QString text READ textForView NOTIFY changed)
    Q_PROPERTY(bool mediaLoaded READ mediaLoaded NOTIFY changed)
    Q_PROPERTY(bool textLoaded READ textLoaded NOTIFY changed)

public:
    // Reads one file's media metadata; called off the main thread, never throws.
    using MediaReader = std::function<MediaMetadata(const FileRecord&)>;

    explicit FileInspectorModel(QObject* parent = nullptr);
    FileInspectorModel(AppModel& model, MediaReader reader, QObject* parent = nullptr);

    // The reader of every inspector made afterwards without one; the standard one asks the
    // extraction helper.
    static void setDefaultMediaReader(MediaReader reader);
    static MediaReader standardMediaReader();

    InspectorState state() const { return state_; }
    const std::optional<MediaMetadata>& media() const { return media_; }
    const std::optional<QString>& text() const { return text_; }

    QString stateName() const;
    InspectorPlaceholder placeholder() const { return placeholder_; }
    const InspectorFile& file() const { return shownFile_; }
    bool hasText() const { return text_.has_value(); }
    QString textForView() const { return text_.value_or(QString()); }
    bool mediaLoaded() const { return media_.has_value(); }
    bool textLoaded() const { return textLoaded_; }

    // Copies the shown file's text to the clipboard through the model (which reports it).
    Q_INVOKABLE void copyText();

signals:
    void changed();

private:
    void followModel() override;
    void modelReplaced() override { update(); }
    void update();
    void startLoads(const FileRecord& file);
    void refreshRows();
    IdentityListModel* informationRowsForView() { return &informationRows_; }
    IdentityListModel* detailRowsForView() { return &detailRows_; }

    MediaReader reader_;
    InspectorState state_ = InspectorState::nothing;
    std::optional<FileRecord> file_;
    std::optional<MediaMetadata> media_;
    std::optional<QString> text_;
    bool textLoaded_ = false;
    // The loads of an earlier selection are dropped when they land.
    std::uint64_t generation_ = 0;

    InspectorPlaceholder placeholder_;
    InspectorFile shownFile_;
    ValueListModel<InspectorRow> informationRows_;
    ValueListModel<InspectorRow> detailRows_;
};

} // namespace ambrel
