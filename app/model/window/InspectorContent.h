#pragma once
// InspectorContent: what the inspector column of the main window shows for the selection —
// the details of the one selected file, a count and total size for several, or an empty state
// — and, for one file, the rows of its sections:
//
//   title line   "PDF document · 1.2 MB"
//   Information  Kind, Size (with the exact byte count), Created, Modified, Added
//   Details      Dimensions, Duration, Device, Pages, Tags: from the record, else from the
//                media metadata read from the file (the page count only from there)
//   Downloaded From  Source, and the address as a link for web addresses only
//   Where        the folder, with the home folder written "~"
//
// A row whose value is unknown is left out; the others keep their order. Files are never
// cloud-only on this system, so there is no row about cloud downloads.

#include "app/model/text/InspectorPlaceholder.h"
#include "core/FileRecord.h"
#include "index/extraction/MediaMetadata.h"
#include "search/Calendar.h"

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace ambrel {

enum class InspectorState {
    file, // exactly one path selected and its record found
    several, // two or more paths selected
    nothing, // nothing selected, or one path whose record is in no list
};

InspectorState inspectorState(bool hasSelectedFile, std::size_t selectedPathCount);

// The placeholder of a selection without one file: "3 files" with the total size of the records
// found, or "No Selection".
InspectorPlaceholder severalFilesPlaceholder(const std::vector<FileRecord>& found);
InspectorPlaceholder noSelectionPlaceholder();

// A row of a section as QML reads it: `modelData.label`, `modelData.value`.
struct InspectorRow {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString value MEMBER value CONSTANT)

public:
    QString label;
    QString value;

    std::string key() const { return label.toStdString(); }
    bool operator==(const InspectorRow&) const = default;
};

// "<kind> · <size>".
QString inspectorTitleLine(const FileRecord& file);
std::vector<InspectorRow> informationRows(const FileRecord& file, const Calendar& calendar);
// `media` is none until it has been read.
std::vector<InspectorRow> detailRows(
    const FileRecord& file, const std::optional<MediaMetadata>& media);

// A camera's make and model as one name: the model when it already names the make (any case)
// or the make is "Apple", else "make model"; whichever is known when the other is not.
std::optional<QString> deviceName(
    const std::optional<std::string>& make, const std::optional<std::string>& model);

// A duration as "m:ss", or "h:mm:ss" from an hour on; none for a value that is no number.
std::optional<QString> inspectorDurationText(double seconds);
// A date with its time, in the locale's medium date and short time style.
QString inspectorDateText(double date, const Calendar& calendar);

// The Address row of a download: a link to a web address (http or https only; anything else,
// or text that is no address, gives none), shown as its host, or the whole address without
// one, with the whole address as its tool tip. QML reads `text`, `url` and `help`.
struct AddressLink {
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString url MEMBER url CONSTANT)
    Q_PROPERTY(QString help MEMBER help CONSTANT)

public:
    QString text;
    QString url;
    QString help;

    bool operator==(const AddressLink&) const = default;
};

std::optional<AddressLink> addressLink(const std::optional<std::string>& sourceURL);

// The text section's content: stored text that is present and not empty.
std::optional<QString> inspectorText(const std::optional<std::string>& stored);

} // namespace ambrel
