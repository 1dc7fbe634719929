/*
 * Opens the file as a quiet descriptor, wraps it in a read-only QFile that leaves the handle open,
 * and keeps the Poppler document only when it loads unlocked.
 */
#include "extract/readers/PdfDocument.h"

#include <mutex>

namespace ambrel {

PdfDocument::PdfDocument(const std::string& path)
    : file_(path)
{
    static std::once_flag once;
    std::call_once(
        once, [] { Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, {}); });
    if (!file_.isOpen()
        || !device_.open(file_.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return;
    document_ = Poppler::Document::load(&device_);
    if (document_ && document_->isLocked())
        document_.reset();
}

// The document reads from the device until it is gone.
PdfDocument::~PdfDocument()
{
    document_.reset();
}

} // namespace ambrel
