#pragma once
// The application's user settings: a layer of launch arguments ("-AmbrelSearch pdf", given on
// the command line for one run) read before the stored settings, which live in QSettings at
// ~/.config/Ambrel/Ambrel.conf under the keys the model names. Launch arguments are never
// written; writes go to the stored settings only, so a value given at launch keeps winning for
// the rest of that run.
//
// Reads never fail: a stored value of the wrong type reads as absent, and a Boolean reads true
// only for true, a non-zero number or the texts YES, true and 1 (in any letter case).

#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ambrel {

// Where stored settings live: QSettings on disk, or memory in tests.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // An invalid QVariant when the key holds nothing.
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
};

// QSettings in INI form at $XDG_CONFIG_HOME/Ambrel/Ambrel.conf (or a given file). A write is
// read back at once and reaches the file on a thread of its own without the caller waiting; the
// store waits for its writes when it goes. Main thread only, like a QSettings.
std::unique_ptr<SettingsStore> makeFileSettingsStore();
std::unique_ptr<SettingsStore> makeFileSettingsStore(const QString& path);

// A map in memory.
class MemorySettingsStore : public SettingsStore {
public:
    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;

private:
    std::map<QString, QVariant> values_;
};

class AppSettings {
public:
    // `arguments` are the process arguments without the program name: every "-Key value" pair
    // ("-" then a letter, then the next argument as the value) enters the launch layer; a key at
    // the end without a value is ignored.
    AppSettings(const QStringList& arguments, std::unique_ptr<SettingsStore> store);

    // The launch value, else the stored one; invalid when neither has the key.
    QVariant value(const QString& key) const;
    // The value as text: a text, bytes as UTF-8, or a number written out; absent for anything
    // else (lists, maps) and for a missing key. An empty text is present.
    std::optional<std::string> string(const QString& key) const;
    // True for true, a non-zero number, or YES, true or 1; false for everything else.
    bool boolean(const QString& key) const;
    // Writes the stored settings (never the launch layer).
    void setValue(const QString& key, const QVariant& value);

private:
    std::map<QString, QString> launch_;
    std::unique_ptr<SettingsStore> store_;
};

} // namespace ambrel
