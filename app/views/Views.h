#pragma once

// Views: what the application and the screen tests do before and around a QML engine.
//
//   Views::prepare();                         // once, after QGuiApplication, before any engine
//   Views::setServices({model, fileActions}); // the AppModel and FileActions QML singletons
//   Theme::instance()->setAppearance(Theme::appearanceFromArguments(arguments));
//   Theme::instance()->setStyle(stored "appearanceStyle");
//   QQmlApplicationEngine engine;
//   Views::setUpEngine(engine);               // import path and image providers
//   auto main = Views::component(engine, u"Ambrel", u"MainWindow");  // by module and type name
//   Theme::instance()->follow(window);        // its controls take the theme's palette
//
// QML then reaches what QmlTypes.h lists: among them the singletons AppModel (the application
// model), FileActions (open, show in the file manager, copy), FileDisplay (a file's texts,
// symbol and icon names from its list-model roles) and Theme (palette, tints, fonts, the minimal
// look); the images "image://symbol/<name>/<rrggbb>" (a symbol name of the model, tinted) and
// "image://fileicon/<icon names, comma separated>" (through SymbolIcon and FileIcon); and the
// items ThumbnailView (ThumbnailImage over the file's icon), FlowLayout and CountPill.

#include <QQmlComponent>
#include <QStringView>
#include <QUrl>

#include <memory>

class QQmlEngine;

namespace ambrel {

class AppModel;
class QmlFileActions;

namespace Views {

// The objects the QML singletons stand for; either may be null (the singleton is then null).
struct Services {
    AppModel* model = nullptr;
    QmlFileActions* fileActions = nullptr;
};

// The Fusion style, the icon theme (Adwaita beneath the desktop's own) and the module's types.
// Idempotent.
void prepare();
// Engines created afterwards hand these to QML; the caller keeps them alive longer.
void setServices(Services services);
// What setServices handed over last.
const Services& services();
// Adds the module's import path, the icon image providers and a controller that makes
// asynchronous creations a slice at a time (SlicedIncubation) to the engine.
void setUpEngine(QQmlEngine& engine);

// The file of a QML type that a module ("Ambrel") declares in QML ("MainWindow"), from the
// module's type list; empty for a type the module declares in C++ or not at all.
QUrl typeUrl(QStringView module, QStringView type);
// A component of a module's type, by name: a file type is read from its file, in the background
// on the engine's loader thread when `mode` is Asynchronous; any other name is made from an
// import of the module at once, so that a C++ type loads and an unknown name leaves the
// component in error, saying so. Never by a resource path, which moves with the file.
std::unique_ptr<QQmlComponent> component(QQmlEngine& engine, QStringView module, QStringView type,
    QQmlComponent::CompilationMode mode = QQmlComponent::PreferSynchronous);

} // namespace Views
} // namespace ambrel
