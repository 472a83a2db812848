#pragma once

#include <QDialog>

class QTextBrowser;

namespace tabulon {

// "Hilfe" > "Anleitung" (F1): the German guide for shop builders, built into
// the program from docs/anleitung.md with its pictures; nothing is fetched
// from the network. It stays open beside the window.
class GuideWindow final : public QDialog {
    Q_OBJECT
public:
    explicit GuideWindow(QWidget* parent = nullptr);

    [[nodiscard]] QTextBrowser* Text() const noexcept { return m_text; }

private:
    QTextBrowser* m_text = nullptr;
};

// "Hilfe" > "Über Tabulonconverter": the version, the licence and the
// version of Qt, with a button for Qt's own "Über Qt".
class AboutDialog final : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

} // namespace tabulon
