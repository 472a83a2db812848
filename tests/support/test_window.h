#pragma once

#include "recording_boxes.h"
#include "ui/unit1.h"

#include <QAction>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>

#include <memory>

// The real window in a program folder of its own, with recorded boxes and a
// file dialog that answers `chosen`.
struct TestWindow {
    explicit TestWindow(tabulon::TickSource ticks = {})
    {
        tabulon::TForm1::Options options;
        options.appDir = dir.path() + u'/';
        options.boxes = &boxes;
        options.chooseFile = [this](QWidget*) { return chosen; };
        options.chooseItem = [this](QWidget*, const QString& title, const QString& text,
                                    const QStringList& items) {
            listShown = {title, text};
            itemsShown = items;
            return itemToChoose;
        };
        options.ticks = std::move(ticks);
        options.progressShown = [this](QProgressDialog* dialog) {
            if (onProgress) {
                onProgress(dialog);
            }
        };
        options.confirmSteps = [this](QWidget*, const QStringList& saved,
                                      const QStringList& notSaved) {
            stepsShown = saved;
            stepsNotSaved = notSaved;
            return !stepsToSave.isEmpty();
        };
        options.chooseStepsToSave = [this](QWidget*, const QString& suggested) {
            stepsSuggested = suggested;
            return stepsToSave;
        };
        options.chooseStepsToApply = [this](QWidget*) { return stepsToApply; };
        options.confirmRoles = [this](QWidget*, const tabulon::Grid&,
                                      const tabulon::ColumnRoles& roles) {
            rolesShown = roles.roles;
            lostShown = roles.lost;
            if (!answerRoles) {
                return std::optional(roles);
            }
            const std::optional<std::vector<tabulon::Role>> answered = answerRoles(roles.roles);
            std::vector<QString> attributes = roles.attributes;
            for (const auto& [column, name] : renameAttributes) {
                attributes[static_cast<std::size_t>(column)] = name;
            }
            return answered ? std::optional(tabulon::ColumnRoles{*answered, {}, attributes})
                            : std::nullopt;
        };
        options.chooseMapping =
            [this](QWidget* parent, const tabulon::Grid& table, int column,
                   const std::vector<tabulon::CategoryMapping::Entry>& entries, const QString& note,
                   QString& folder) -> std::optional<std::vector<tabulon::CategoryMapping::Entry>> {
            tabulon::CategoryMappingDialog dialog(table, column, entries, folder, note, {}, parent);
            mappingPaths = dialog.PathCount();
            mappingNote = note;
            if (!fillMapping) {
                return std::nullopt;
            }
            fillMapping(dialog);
            if (cancelMapping) {
                return std::nullopt;
            }
            if (!dialog.Apply()) {
                mappingProblem = dialog.Problem();
                return std::nullopt;
            }
            return dialog.Entries();
        };
        options.chooseExportFolder = [this](QWidget*, const QString&) {
            return exportFolders.isEmpty() ? QString() : exportFolders.takeFirst();
        };
        form = std::make_unique<tabulon::TForm1>(options);
    }

    QTemporaryDir dir;
    RecordingBoxes boxes;
    QString chosen;
    // A sheet or a file of an archive to choose from is answered with
    // `itemToChoose` (nothing: cancelled), after the list's title and text
    // went to `listShown` and its items to `itemsShown`.
    QString itemToChoose;
    QStringList listShown;
    QStringList itemsShown;
    // Told of every progress dialog before its work starts.
    std::function<void(QProgressDialog*)> onProgress;
    // "Arbeitsschritte speichern" saves to `stepsToSave` (nothing when it is
    // empty) after listing `stepsShown` and `stepsNotSaved`; "anwenden"
    // applies `stepsToApply`.
    QString stepsToSave;
    QString stepsSuggested; // the path the dialog offered
    QStringList stepsShown;
    QStringList stepsNotSaved;
    QString stepsToApply;
    // Before an export for WooCommerce the roles are `rolesShown`; the export
    // goes on with what `answerRoles` makes of them (unchanged when empty),
    // and is cancelled when it answers nothing.
    std::vector<tabulon::Role> rolesShown;
    std::vector<tabulon::LostRole> lostShown;
    std::function<std::optional<std::vector<tabulon::Role>>(const std::vector<tabulon::Role>&)>
        answerRoles;
    // The attribute names typed into the dialog, by column (with answerRoles).
    std::map<int, QString> renameAttributes;
    // "Kategorien zuordnen" opens the real dialog, counts its paths into
    // `mappingPaths` and lets `fillMapping` fill it, then clicks "Zuordnen";
    // cancelled when there is none, and when the dialog refuses (its
    // problem in `mappingProblem`).
    std::function<void(tabulon::CategoryMappingDialog&)> fillMapping;
    bool cancelMapping = false; // "Abbrechen" after `fillMapping`
    // The folders the folder dialog answers, one each time (none: cancelled).
    QStringList exportFolders;
    int mappingPaths = 0;
    QString mappingNote;
    QString mappingProblem;
    std::unique_ptr<tabulon::TForm1> form;
};

// A menu caption as it shows: its "&" marks the underlined letter, "&&" is
// one "&".
inline QString Shown(QString caption)
{
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    return caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

// Clicks a button of the window by its name, as a user would.
inline void Click(tabulon::TForm1& form, const char* name)
{
    auto* button = form.findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(button != nullptr, name);
    button->click();
}

// Types `text` into an emptied field of the window, key by key.
inline void Type(tabulon::TForm1& form, const char* name, const QString& text)
{
    auto* field = form.findChild<QLineEdit*>(QString::fromLatin1(name));
    QVERIFY2(field != nullptr, name);
    field->clear();
    QTest::keyClicks(field, text);
}

// A menu item of the window by its name.
inline QAction* Item(tabulon::TForm1& form, const char* name)
{
    return form.findChild<QAction*>(QString::fromLatin1(name));
}

inline void Trigger(tabulon::TForm1& form, const char* name)
{
    QAction* action = Item(form, name);
    QVERIFY2(action != nullptr, name);
    action->trigger();
}
