#pragma once
// SidebarListModel: the sidebar's sections as a list QML views read, each section a value with
// its title and its rows as a list of their own. A section keeps its list of rows for as long as
// the model lives, so a new highlight or badge changes only the rows it touches: the section's
// delegate and the rows' delegates stay.
//
//   ListView { model: window.sidebarSections
//       delegate: Column { Repeater { model: modelData.rows; delegate: SidebarRow {} } } }

#include "app/model/lists/IdentityListModel.h"
#include "app/model/lists/ValueListModel.h"
#include "app/model/window/SidebarContent.h"

#include <QObject>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace ambrel {

using SidebarRowListModel = ValueListModel<SidebarRow>;

// One section as QML reads it: `modelData.title`, `modelData.rows`.
struct SidebarSectionEntry {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(ambrel::IdentityListModel* rows MEMBER rows CONSTANT)

public:
    QString title;
    IdentityListModel* rows = nullptr; // a SidebarRowListModel the list owns

    std::string key() const { return title.toStdString(); }
    bool operator==(const SidebarSectionEntry&) const = default;
};

class SidebarListModel : public ValueListModel<SidebarSectionEntry> {
public:
    using ValueListModel::ValueListModel;

    // Moves the sections and each section's rows to `sections`, by title and by row id.
    void update(const std::vector<SidebarSection>& sections);

    // The rows of the section with this title; null while no such section has shown.
    SidebarRowListModel* rowsOf(const QString& title) const;

private:
    std::vector<std::pair<QString, SidebarRowListModel*>> rowLists_; // children of the list
};

} // namespace ambrel
