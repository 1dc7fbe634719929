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

FileInspectorModel::MediaReader& defaultReader()
{
    static FileInspectorModel::MediaReader reader = FileInspectorModel::standardMediaReader();
    return reader;
}

QVariantList rowsForView(const std::vector<InspectorRow>& rows)
{
    QVariantList list;
    for (const InspectorRow& row : rows)
        list.append(QVariantMap {
            {QStringLiteral("label"), row.label}, {QStringLiteral("value"), row.value}});
    return list;
}

QVariant optionalText(const std::optional<std::string>& value)
{
    return value ? QVariant(QString::fromStdString(*value)) : QVariant();
}

} // namespace

FileInspectorModel::FileInspectorModel(QObject* parent)
    : ScreenFace(parent)
    , reader_(defaultReader())
{
}

FileInspectorModel::FileInspectorModel(AppModel& model, MediaReader reader, QObject* parent)
    : ScreenFace(parent)
    , reader_(std::move(reader))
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
    auto helper = std::make_shared<Helper>();
    return [helper](const FileRecord& file) {
        std::lock_guard lock(helper->mutex);
        if (!helper->client) {
            ExtractClient::Options options;
            options.timeLimit = std::chrono::seconds(20);
            options.memoryLimit = std::uint64_t(1) << 30;
            helper->client = std::make_unique<ExtractClient>(options);
        }
        return helper->client->media(ExtractionTarget::of(file)).value.value_or(MediaMetadata {});
    };
}

void FileInspectorModel::followModel()
{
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
    if (!model_)
        return;
    const std::optional<FileRecord> selected = model_->selectedFile();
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
            ++generation_;
        }
    } else if (!file_ || file_->path != selected->path) {
        file_ = selected;
        media_.reset();
        text_.reset();
        textLoaded_ = false;
        startLoads(*selected);
    } else {
        file_ = selected;
    }
    refreshRows();
    emit changed();
}

void FileInspectorModel::startLoads(const FileRecord& file)
{
    const std::uint64_t generation = ++generation_;
    QPointer<FileInspectorModel> self(this);
    MediaReader reader = reader_;
    model_->environment().runInBackground([self, generation, reader, file] {
        MediaMetadata media;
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
    std::shared_ptr<IndexStore> store = model_->sharedStore();
    model_->environment().runInBackground([self, generation, store, path = file.path] {
        std::optional<std::string> stored;
        try {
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
        fileMap_.clear();
        informationRows_.clear();
        detailRows_.clear();
        return;
    }
    const FileRecord& file = *file_;
    const auto source = sourceText(file);
    const auto address = addressLink(file.sourceURL);
    fileMap_ = {
        {QStringLiteral("path"), QString::fromStdString(file.path)},
        {QStringLiteral("url"), QString::fromStdString(file.url())},
        {QStringLiteral("name"), QString::fromStdString(file.name)},
        {QStringLiteral("titleLine"), inspectorTitleLine(file)},
        {QStringLiteral("contentType"), optionalText(file.contentType)},
        {QStringLiteral("category"), QString::fromUtf8(file.category.rawValue())},
        {QStringLiteral("isScreenshot"), file.isScreenshot},
        {QStringLiteral("modifiedAt"), file.modifiedAt},
        {QStringLiteral("fillsThumbnail"),
            file.category == FileCategory::videos ? QVariant(false) : QVariant()},
        {QStringLiteral("folder"), abbreviatedFolderPath(file)},
        {QStringLiteral("hasDownload"), source.has_value()},
        {QStringLiteral("source"), source.value_or(QString())},
        {QStringLiteral("address"),
            address ? QVariant(QVariantMap {{QStringLiteral("text"), address->text},
                {QStringLiteral("url"), address->url}, {QStringLiteral("help"), address->help}})
                    : QVariant()},
    };
    informationRows_ = rowsForView(informationRows(file, Calendar::current()));
    detailRows_ = rowsForView(detailRows(file, media_));
}

void FileInspectorModel::copyText()
{
    if (model_ && file_)
        model_->copyRecognizedText({file_->path});
}

} // namespace ambrel
