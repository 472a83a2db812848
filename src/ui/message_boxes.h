#pragma once

#include <QString>

class QWidget;

namespace tabulon {

// The one way the window shows a notice or an error. Tests hand the window a
// recorder instead of the real boxes, so no test ever waits on a modal box.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A plain box: no icon, "OK", the application title.
    virtual void ShowNotice(QWidget* parent, const QString& text) = 0;
    // The stop icon, "OK", the application title; `text` is shown as given.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // The warning icon and two buttons, `yes` and `no`; true when the user
    // chose `yes`.
    virtual bool Ask(QWidget* parent, const QString& text, const QString& yes,
                     const QString& no) = 0;
};

// `text` as a box shows it: an option of the batch program ("--preis-
// umrechnen") is never broken at its hyphens, which become non-breaking
// ones on the screen.
[[nodiscard]] QString ShownInBox(const QString& text);

class ModalMessageBoxes final : public MessageBoxes {
public:
    void ShowNotice(QWidget* parent, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
    bool Ask(QWidget* parent, const QString& text, const QString& yes, const QString& no) override;
};

} // namespace tabulon
