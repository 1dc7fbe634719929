#pragma once

// Views: what the application and the screen tests do before and around a QML engine.
//
//   Views::prepare();                         // once, after QGuiApplication, before any engine
//   Views::setServices({model, fileActions}); // the AppModel and FileActions QML singletons
//   Theme::instance()->setAppearance(Theme::appearanceFromArguments(arguments));
//   Theme::instance()->setStyle(stored "appearanceStyle");
//   QQmlApplicationEngine engine;
//   Views::setUpEngine(engine);               // import path and image providers
//   engine.load(...)                          // a component that imports Ambrel
//   Theme::instance()->follow(mainWindow);    // its controls take the theme's palette
//
// QML then reaches: the singletons AppModel (the application model), FileActions (open, show in
// the file manager, copy), FileDisplay (a file's texts, symbol and icon names from its list-model
// roles) and Theme (palette, tints, fonts, the minimal look); the images "image://symbol/<name>/
// <rrggbb>" (a symbol name of the model, tinted) and "image://fileicon/<icon names, comma
// separated>" (through SymbolIcon and FileIcon); and the items ThumbnailView (ThumbnailImage
// over the file's icon), FlowLayout and CountPill.

class QQmlEngine;

namespace ambrel {

class AppModel;
class FileActions;

namespace Views {

// The objects the QML singletons stand for; either may be null (the singleton is then null).
struct Services {
    AppModel* model = nullptr;
    FileActions* fileActions = nullptr;
};

// The Fusion style, the icon theme (Adwaita beneath the desktop's own) and the module's types.
// Idempotent.
void prepare();
// Engines created afterwards hand these to QML; the caller keeps them alive longer.
void setServices(Services services);
// Adds the module's import path and the icon image providers to the engine.
void setUpEngine(QQmlEngine& engine);

} // namespace Views
} // namespace ambrel
