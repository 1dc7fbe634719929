#pragma once
// One file the clean-up analyzer proposes, with the reason it is proposed.

#include "core/FileRecord.h"

#include <cstdint>
#include <string>

namespace ambrel {

struct CleanupItem {
    // Why a file is proposed. Cases in this order; equality and hashing over the case and the
    // payload it carries (`app` for `installed`, `date` for the dated cases, none for
    // `neverOpenedApp`). Make values with the named constructors.
    struct Reason {
        enum class Case : std::uint8_t {
            installed, // installers rule: the installed application's name
            downloaded, // installers rule: the installer's effective date
            taken, // screenshots rule: the effective date
            recorded, // videos rule: the effective date
            lastOpened, // downloads and apps rules: the last-used date
            neverOpened, // downloads rule: the download's date (added, else modified)
            neverOpenedApp, // apps rule
        };

        Case kind = Case::neverOpenedApp;
        std::string app;
        double date = 0;

        static Reason installed(std::string app) { return {Case::installed, std::move(app), 0}; }
        static Reason downloaded(double date) { return {Case::downloaded, {}, date}; }
        static Reason taken(double date) { return {Case::taken, {}, date}; }
        static Reason recorded(double date) { return {Case::recorded, {}, date}; }
        static Reason lastOpened(double date) { return {Case::lastOpened, {}, date}; }
        static Reason neverOpened(double downloaded) { return {Case::neverOpened, {}, downloaded}; }
        static Reason neverOpenedApp() { return {Case::neverOpenedApp, {}, 0}; }

        friend bool operator==(const Reason&, const Reason&) = default;
    };

    FileRecord file;
    Reason reason;

    const std::string& id() const { return file.path; }

    friend bool operator==(const CleanupItem&, const CleanupItem&) = default;
};

} // namespace ambrel

template<> struct std::hash<ambrel::CleanupItem::Reason> {
    std::size_t operator()(const ambrel::CleanupItem::Reason& reason) const noexcept;
};
template<> struct std::hash<ambrel::CleanupItem> {
    std::size_t operator()(const ambrel::CleanupItem& item) const noexcept;
};
