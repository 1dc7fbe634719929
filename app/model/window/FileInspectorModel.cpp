/*
 * Runs the inspector column. update reads the model's selection, chooses the state and
 * placeholder, and when the selected path changes clears the old values and starts two background
 * reads through startLoads. Each read posts its result back tagged with the generation counter,
 * and a result is dropped if its generation is no longer current or the inspector is gone.
 * refreshRows rebuilds the shown file and both row lists from the current record and whatever
 * media has arrived so far.
 */
#include "app/model/window/FileInspectorModel.h"

#include "app/model/text/DisplayText.h"
#include "app/model/text/FileDisplay.h"
#include "index/extraction/ExtractClient.h"
#include "index/extraction/ExtractionTarget.h"
#include "index/store/IndexStore.h"

#include <exception>
#include <memory>
#include <mutex>

namespace ambrel {

namespace {

// A function-local static: it is built on the first call and shared as the default for every
// inspector made with the one-argument constructor.
FileInspectorModel::MediaReader& defaultReader()
{
    static FileInspectorModel::MediaReader reader = FileInspectorModel::standardMediaReader();
    return reader;
}

} // namespace

// Copies the default reader at construction, so a later setDefaultMediaReader does not change this
// inspector.
FileInspectorModel::FileInspectorModel(QObject* parent)
    : ScreenFace(parent)
    , reader_(defaultReader())
    , informationRows_(this)
    , detailRows_(this)
{
}

FileInspectorModel::FileInspectorModel(AppModel& model, MediaReader reader, QObject* parent)
    : ScreenFace(parent)
    , reader_(std::move(reader))
    , informationRows_(this)
    , detailRows_(this)
{
    setModel(&model);
}

void FileInspectorModel::setDefaultMediaReader(MediaReader reader)
{
    defaultReader() = std::move(reader);
}

FileInspectorModel::MediaReader FileInspectorModel::standardMediaReader()
{
    // One helper process for every inspector, one file at a time; started on first use.
    struct Helper {
        std::mutex mutex;
        std::unique_ptr<ExtractClient> client;
    };
    // The helper is captured by shared pointer, so every copy of the returned function shares one
    // client and one lock.
    auto helper = std::make_shared<Helper>();
    return [helper](const FileRecord& file) {
        // The lock serialises reads, so a second inspector's read waits until the current one
        // finishes.
        std::lock_guard lock(helper->mutex);
        if (!helper->client) {
            ExtractClient::Options options;
            // The client is created on the first read with a 20-second time limit and a memory
            // limit of 1 << 30 bytes (1 GiB).
            options.timeLimit = std::chrono::seconds(20);
            options.memoryLimit = std::uint64_t(1) << 30;
            helper->client = std::make_unique<ExtractClient>(options);
        }
        // A read that yields no value gives default metadata rather than an error.
        return helper->client->media(ExtractionTarget::of(file)).value.value_or(MediaMetadata {});
    };
}

void FileInspectorModel::followModel()
{
    // A change of selection, files or home re-runs update.
    follow({&AppModel::selectionChanged, &AppModel::filesChanged, &AppModel::homeChanged},
        &FileInspectorModel::update);
}

QString FileInspectorModel::stateName() const
{
    switch (state_) {
    case InspectorState::file:
        return QStringLiteral("file");
    case InspectorState::several:
        return QStringLiteral("several");
    case InspectorState::nothing:
        return QStringLiteral("nothing");
    }
    return {};
}

void FileInspectorModel::update()
{
    // Without a model nothing changes, and no signal is emitted.
    if (!model_)
        return;
    const std::optional<FileRecord> selected = model_->selectedFile();
    // The state comes from two facts: whether exactly one file is selected, and how many items the
    // selection holds.
    state_ = inspectorState(selected.has_value(), model_->selection().size());
    switch (state_) {
    case InspectorState::file:
        break;
    case InspectorState::several:
        placeholder_ = severalFilesPlaceholder(model_->selectedFiles());
        break;
    case InspectorState::nothing:
        placeholder_ = noSelectionPlaceholder();
        break;
    }

    if (!selected) {
        if (file_) {
            // Leaving the file: its reads no longer matter, and showing it again reads anew.
            file_.reset();
            media_.reset();
            text_.reset();
            textLoaded_ = false;
            // Bumping the generation turns any read still running for the left file into a stale
            // result.
            ++generation_;
        }
    } else if (!file_ || file_->path != selected->path) {
        file_ = selected;
        media_.reset();
        text_.reset();
        textLoaded_ = false;
        startLoads(*selected);
    } else {
        // For the same path the new record is taken so that fresh values show at once, while the
        // media and text already read are kept and nothing is read again.
        file_ = selected;
    }
    // Rows are rebuilt and changed is emitted on every update, even when only the state moved.
    refreshRows();
    emit changed();
}

void FileInspectorModel::startLoads(const FileRecord& file)
{
    // Both reads share this generation, so a later selection or deselection makes both stale.
    const std::uint64_t generation = ++generation_;
    // The QPointer becomes null if the inspector is destroyed before a result lands. The reader is
    // copied so the background task never touches reader_.
    QPointer<FileInspectorModel> self(this);
    MediaReader reader = reader_;
    model_->environment().runInBackground([self, generation, reader, file] {
        MediaMetadata media;
        // An empty reader leaves default metadata, which still counts as loaded.
        if (reader)
            media = reader(file);
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, media] {
                if (!self || generation != self->generation_)
                    return;
                self->media_ = media;
                self->refreshRows();
                emit self->changed();
            },
            Qt::QueuedConnection);
    });
    // The task holds its own shared pointer to the store, which keeps the store alive for as long
    // as the read runs.
    std::shared_ptr<IndexStore> store = model_->sharedStore();
    model_->environment().runInBackground([self, generation, store, path = file.path] {
        std::optional<std::string> stored;
        try {
            // Asks for this one path; if it has no entry, stored stays empty.
            auto texts = store->contentText({path});
            if (auto found = texts.find(path); found != texts.end())
                stored = std::move(found->second);
        } catch (const std::exception&) {
            // A database error shows like a file without text.
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, stored] {
                if (!self || generation != self->generation_)
                    return;
                // textLoaded_ is set even when there is no text, so QML can tell "no text" from
                // "not read yet".
                self->text_ = inspectorText(stored);
                self->textLoaded_ = true;
                emit self->changed();
            },
            Qt::QueuedConnection);
    });
}

void FileInspectorModel::refreshRows()
{
    if (!file_) {
        shownFile_ = {};
        informationRows_.update({});
        detailRows_.update({});
        return;
    }
    shownFile_ = InspectorFile::of(*file_);
    // media_ may still be empty here; the detail rows are rebuilt when the media read lands.
    informationRows_.update(informationRows(*file_, Calendar::current()));
    detailRows_.update(detailRows(*file_, media_));
}

void FileInspectorModel::copyText()
{
    // Does nothing without a model or a shown file.
    if (model_ && file_)
        model_->copyRecognizedText({file_->path});
}

} // namespace ambrel
