// The QML face of AppModel's observed fields: texts for enumerations, Qt types for values.

#include "app/model/AppModel.h"

#include <QString>

namespace ambrel {

// Each getter here converts a stored model field into a Qt type for QML, and each setter converts
// back and calls the model's own setter, so the view never writes a field directly.
QString AppModel::searchTextForView() const
{
    return QString::fromStdString(searchText_);
}

void AppModel::setSearchTextFromView(const QString& text)
{
    setSearchText(text.toStdString());
}

QString AppModel::listDateFilter() const
{
    // An unset date filter reads as an empty QString; a set one reads as its raw text, decoded as
    // UTF-8.
    return listFilter_.date ? QString::fromUtf8(ListFilter::rawValue(*listFilter_.date))
                            : QString();
}

void AppModel::setListDateFilter(const QString& raw)
{
    // The whole filter is copied so that only the date part changes and the size part is kept.
    // Whatever dateRange makes of the text, including an unset date, becomes the new date.
    ListFilter filter = listFilter_;
    filter.date = ListFilter::dateRange(raw.toStdString());
    setListFilter(filter);
}

QString AppModel::listSizeFilter() const
{
    return listFilter_.size ? QString::fromUtf8(ListFilter::rawValue(*listFilter_.size))
                            : QString();
}

void AppModel::setListSizeFilter(const QString& raw)
{
    ListFilter filter = listFilter_;
    filter.size = ListFilter::sizeRange(raw.toStdString());
    setListFilter(filter);
}

QString AppModel::sortForView() const
{
    return QString::fromUtf8(sort_.rawValue());
}

void AppModel::setSortFromView(const QString& raw)
{
    // Text that FileSort does not recognize leaves the current sort unchanged.
    if (auto sort = FileSort::fromRawValue(raw.toStdString()))
        setSort(*sort);
}

QString AppModel::toastMessage() const
{
    return toast_ ? QString::fromStdString(toast_->message) : QString();
}

QString AppModel::toastSymbol() const
{
    return toast_ ? QString::fromStdString(toast_->symbol) : QString();
}

QString AppModel::layoutForView() const
{
    // Any layout other than list reads as "grid".
    return layout_ == Layout::list ? QStringLiteral("list") : QStringLiteral("grid");
}

void AppModel::setLayoutFromView(const QString& raw)
{
    // Any text other than "list" or "grid" is ignored.
    if (raw == QLatin1String("list"))
        setLayout(Layout::list);
    else if (raw == QLatin1String("grid"))
        setLayout(Layout::grid);
}

QStringList AppModel::selectionForView() const
{
    QStringList paths;
    for (const auto& path : selection_)
        paths.append(QString::fromStdString(path));
    return paths;
}

QUrl AppModel::previewUrl() const
{
    // The preview is stored as the URL's encoded bytes, so fromEncoded parses exactly what
    // setPreviewUrl wrote.
    return previewURL_ ? QUrl::fromEncoded(QByteArray::fromStdString(*previewURL_)) : QUrl();
}

void AppModel::setPreviewUrl(const QUrl& url)
{
    // An empty URL clears the preview instead of storing an empty text.
    if (url.isEmpty())
        setPreviewURL(std::nullopt);
    else
        setPreviewURL(url.toEncoded().toStdString());
}

} // namespace ambrel
