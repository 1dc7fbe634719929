#pragma once
// Everything QML can see of the module Ambrel besides its .qml files, one line each, and all
// registered one way: a wrapper naming the C++ type as QML knows it, which the build reads
// and Views::prepare() registers. The C++ types themselves carry no QML macros, so the model's
// classes stay free of QtQml.
//
//   - an element QML makes:                   Rectangle { HomeScreenModel { model: AppModel } }
//   - a singleton QML makes once per engine:  LibraryContent.menuEntries(paths.length)
//   - a singleton over an object set at start-up (Views::setServices, ShellServices::setShell);
//     null while none is set:                 AppModel.homeRecents, FileActions.openFiles(paths)
//   - a type QML only receives from a property, known so that its properties can be read:
//     AppModel.files (a FileListModel)
//
// A new type is one more line in its list, in alphabetical order.

#include "app/model/AppModel.h"
#include "app/model/ScreenFace.h"
#include "app/model/library/CollectionsSectionModel.h"
#include "app/model/library/DownloadsScreenModel.h"
#include "app/model/library/FileBrowserModel.h"
#include "app/model/library/FileSelectionController.h"
#include "app/model/library/HomeScreenModel.h"
#include "app/model/library/LibraryScreenModel.h"
#include "app/model/lists/FileListModel.h"
#include "app/model/shell/AmbrelCommands.h"
#include "app/model/shell/IndexRebuild.h"
#include "app/model/shell/ShellModel.h"
#include "app/model/shell/ShellPreferences.h"
#include "app/model/tidy/CleanupOverviewModel.h"
#include "app/model/tidy/CleanupReviewModel.h"
#include "app/model/tidy/DuplicateGroupCursor.h"
#include "app/model/tidy/DuplicateGroupListModel.h"
#include "app/model/tidy/DuplicatesScreenModel.h"
#include "app/model/tidy/TidyScreenModel.h"
#include "app/model/window/FileInspectorModel.h"
#include "app/model/window/MainWindowModel.h"
#include "app/views/FlowLayoutItem.h"
#include "app/views/QmlFileActions.h"
#include "app/views/QmlFileDisplay.h"
#include "app/views/QmlLibraryContent.h"
#include "app/views/QmlShortcutsCard.h"
#include "app/views/QmlWindowKeys.h"
#include "app/views/ShellServices.h"
#include "app/views/Theme.h"
#include "app/views/ThumbnailImage.h"
#include "app/views/Views.h"
#include "app/views/WindowPlacement.h"

#include <QJSEngine>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace ambrel::QmlTypes {

// The object a start-up singleton stands for, kept by C++ (the engine never deletes it).
template<typename T> T* keptByCpp(T* object)
{
    if (object)
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

} // namespace ambrel::QmlTypes

// QML name, C++ type.
#define AMBREL_QML_ELEMENT(Name, Type)                                                             \
    struct Name##QmlType {                                                                         \
        Q_GADGET                                                                                   \
        QML_FOREIGN(ambrel::Type)                                                                  \
        QML_NAMED_ELEMENT(Name)                                                                    \
    };
#define AMBREL_QML_SINGLETON(Name, Type)                                                           \
    struct Name##QmlType {                                                                         \
        Q_GADGET                                                                                   \
        QML_FOREIGN(ambrel::Type)                                                                  \
        QML_NAMED_ELEMENT(Name)                                                                    \
        QML_SINGLETON                                                                              \
    };
// QML name, C++ type, the expression that gives the object.
#define AMBREL_QML_INSTANCE(Name, Type, object)                                                    \
    struct Name##QmlType {                                                                         \
        Q_GADGET                                                                                   \
        QML_FOREIGN(ambrel::Type)                                                                  \
        QML_NAMED_ELEMENT(Name)                                                                    \
        QML_SINGLETON                                                                              \
    public:                                                                                        \
        static ambrel::Type* create(QQmlEngine*, QJSEngine*)                                       \
        {                                                                                          \
            return ambrel::QmlTypes::keptByCpp(object);                                            \
        }                                                                                          \
    };
// C++ type.
#define AMBREL_QML_ANONYMOUS(Type)                                                                 \
    struct Type##QmlType {                                                                         \
        Q_GADGET                                                                                   \
        QML_FOREIGN(ambrel::Type)                                                                  \
        QML_ANONYMOUS                                                                              \
    };

namespace ambrel::QmlTypes {

// Elements.
AMBREL_QML_ELEMENT(CleanupOverviewModel, CleanupOverviewModel)
AMBREL_QML_ELEMENT(CleanupReviewModel, CleanupReviewModel)
AMBREL_QML_ELEMENT(CollectionsSectionModel, CollectionsSectionModel)
AMBREL_QML_ELEMENT(DownloadsScreenModel, DownloadsScreenModel)
AMBREL_QML_ELEMENT(DuplicateGroupCursor, DuplicateGroupCursor)
AMBREL_QML_ELEMENT(DuplicatesScreenModel, DuplicatesScreenModel)
AMBREL_QML_ELEMENT(FileBrowserModel, FileBrowserModel)
AMBREL_QML_ELEMENT(FileInspectorModel, FileInspectorModel)
AMBREL_QML_ELEMENT(FileSelectionController, FileSelectionController)
AMBREL_QML_ELEMENT(FlowLayout, FlowLayoutItem)
AMBREL_QML_ELEMENT(HomeScreenModel, HomeScreenModel)
AMBREL_QML_ELEMENT(MainWindowModel, MainWindowModel)
AMBREL_QML_ELEMENT(ThumbnailImage, ThumbnailImage)

// Singletons QML makes.
AMBREL_QML_SINGLETON(FileDisplay, QmlFileDisplay)
AMBREL_QML_SINGLETON(LibraryContent, QmlLibraryContent)
AMBREL_QML_SINGLETON(ShortcutsCard, QmlShortcutsCard)
AMBREL_QML_SINGLETON(WindowKeys, QmlWindowKeys)
AMBREL_QML_SINGLETON(WindowPlacement, WindowPlacement)

// Singletons over objects set at start-up.
AMBREL_QML_INSTANCE(AppModel, AppModel, Views::services().model)
AMBREL_QML_INSTANCE(FileActions, QmlFileActions, Views::services().fileActions)
AMBREL_QML_INSTANCE(Shell, ShellModel, ShellServices::shell())
AMBREL_QML_INSTANCE(Theme, Theme, Theme::instance())

// Types QML receives: bases of the screens' models and what their properties hold.
AMBREL_QML_ANONYMOUS(AmbrelCommands)
AMBREL_QML_ANONYMOUS(DuplicateGroupListModel)
AMBREL_QML_ANONYMOUS(FileListModel)
AMBREL_QML_ANONYMOUS(IndexRebuild)
AMBREL_QML_ANONYMOUS(LibraryScreenModel)
AMBREL_QML_ANONYMOUS(ScreenFace)
AMBREL_QML_ANONYMOUS(ShellPreferences)
AMBREL_QML_ANONYMOUS(TidyScreenModel)

} // namespace ambrel::QmlTypes
