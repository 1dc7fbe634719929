#pragma once
// FileBrowserModel: the file browser's face of the AppModel for QML — the breadcrumbs, the count
// line, the sub-heading, the empty state, the filter menus with their choices, labels and
// states — kept up to date from the model's change signals, and the few operations its
// controls need. The rules are the plain functions of FileBrowserContent.
//
// The browser makes one: FileBrowserModel { model: AppModel; showsChips: browser.chips !== null }.
// Main thread only.

#include "app/model/Destination.h"
#include "app/model/ScreenFace.h"
#include "app/model/library/FileBrowserContent.h"
#include "app/model/library/MenuChoice.h"

#include <QList>
#include <QObject>
#include <QString>

namespace ambrel {

class FileBrowserModel : public ScreenFace {
    Q_OBJECT
    // Search results: the browser was given chips (an empty list counts).
    Q_PROPERTY(bool showsChips READ showsChips WRITE setShowsChips NOTIFY showsChipsChanged)
    // `link` true for an entry that goes to its destination.
    Q_PROPERTY(QList<ambrel::Breadcrumb> breadcrumbs READ breadcrumbs NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString headingTitle READ headingTitle NOTIFY changed)
    Q_PROPERTY(bool showsSaveSearch READ showsSaveSearch NOTIFY changed)
    Q_PROPERTY(bool showsCollections READ showsCollections NOTIFY changed)
    // Empty texts without a model.
    Q_PROPERTY(ambrel::BrowserEmptyState emptyState READ emptyState NOTIFY changed)
    // Whether an empty list says why it is empty: not while the results of typed text or the
    // list of a destination just opened are still to come.
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY changed)
    // The count line and the shown count stay out until the opened destination's load lands.
    Q_PROPERTY(bool showsCounts READ showsCounts NOTIFY changed)
    // Menu items with values; value "" for "Any Date" / "Any Size".
    Q_PROPERTY(QList<ambrel::MenuChoice> dateChoices READ dateChoices NOTIFY changed)
    Q_PROPERTY(QList<ambrel::MenuChoice> sizeChoices READ sizeChoices NOTIFY changed)
    Q_PROPERTY(QList<ambrel::MenuChoice> sortChoices READ sortChoices NOTIFY changed)
    // Items with a title and a symbol but no value, in the order of the model's choices.
    Q_PROPERTY(QList<ambrel::MenuChoice> fromChoices READ fromChoices NOTIFY changed)
    Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY changed)
    Q_PROPERTY(QString sizeLabel READ sizeLabel NOTIFY changed)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY changed)
    Q_PROPERTY(QString fromLabel READ fromLabel NOTIFY changed)
    Q_PROPERTY(bool dateActive READ dateActive NOTIFY changed)
    Q_PROPERTY(bool sizeActive READ sizeActive NOTIFY changed)
    Q_PROPERTY(bool fromActive READ fromActive NOTIFY changed)
    Q_PROPERTY(bool showsFromMenu READ showsFromMenu NOTIFY changed)
    Q_PROPERTY(bool showsClearFilters READ showsClearFilters NOTIFY changed)

public:
    explicit FileBrowserModel(QObject* parent = nullptr);

    bool showsChips() const { return showsChips_; }
    void setShowsChips(bool shows);

    QList<Breadcrumb> breadcrumbs() const;
    QString countText() const;
    QString headingTitle() const;
    bool showsSaveSearch() const;
    bool showsCollections() const;
    BrowserEmptyState emptyState() const;
    // "No Results" or "Nothing here yet" would be wrong for most of what is still loading.
    bool showsEmptyState() const;
    bool showsCounts() const;
    QList<MenuChoice> dateChoices() const;
    QList<MenuChoice> sizeChoices() const;
    QList<MenuChoice> sortChoices() const;
    QList<MenuChoice> fromChoices() const;
    QString dateLabel() const;
    QString sizeLabel() const;
    QString sortLabel() const;
    QString fromLabel() const;
    bool dateActive() const;
    bool sizeActive() const;
    bool fromActive() const;
    bool showsFromMenu() const;
    bool showsClearFilters() const;

    // Goes to the destination of a breadcrumb entry; an entry without one does nothing.
    Q_INVOKABLE void openBreadcrumb(int index);
    // Sets the From filter to the choice at `index` of the model's choices; -1: all sources.
    Q_INVOKABLE void chooseFrom(int index);
    // Takes off the date and size ranges, then the From filter.
    Q_INVOKABLE void clearListFilters();

signals:
    void showsChipsChanged();
    void changed();

private:
    void followModel() override;
    void modelReplaced() override { emit changed(); }

    bool showsChips_ = false;
};

// Takes off the list filter's date and size ranges, then the From filter; the model clears the
// selection and reloads for each value that changed.
void clearListFilters(AppModel& model);

} // namespace ambrel
