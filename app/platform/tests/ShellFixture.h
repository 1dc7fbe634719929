#pragma once
// A model over a small real index (with the fake indexing engine, so a test decides when scans
// end), the shell's model over it and a global hot key whose keys are always free, made the QML
// singletons AppModel and Shell (the shell's screens use no file actions). Make it before the
// harness.

#include "app/model/shell/ShellModel.h"
#include "app/model/tests/ModelFixture.h"
#include "app/platform/GlobalHotKey.h"
#include "app/views/ShellServices.h"
#include "app/views/Views.h"

#include <memory>

namespace ambrel::test {

// Takes every chord it is given.
class FreeKeys : public GlobalHotKey::Backend {
public:
    bool bind(QKeyCombination, QString*) override { return true; }
    void unbind() override { }
};

struct ShellFixture {
    TemporaryLibrary library;
    ModelEnvironment environment;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ShellModel> shell;
    std::unique_ptr<GlobalHotKey> hotKey;

    explicit ShellFixture(bool showsOnboarding = false, bool withHotKey = true)
        : model(library.model(environment, showsOnboarding))
        , shell(std::make_unique<ShellModel>(*model, library.databasePath, library.home))
    {
        if (withHotKey) {
            hotKey = std::make_unique<GlobalHotKey>(
                model->environment().settings, std::make_unique<FreeKeys>());
            hotKey->registerRecorded();
            shell->setHotKey(hotKey.get());
        }
        Views::setServices({model.get(), nullptr});
        ShellServices::setShell(shell.get());
    }
    ~ShellFixture()
    {
        ShellServices::setShell(nullptr);
        Views::setServices({});
    }

    const AppSettings& settings() const { return *model->environment().settings; }
};

} // namespace ambrel::test
