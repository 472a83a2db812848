#pragma once

#include "ui/message_boxes.h"

#include <QStringList>

// Stands in for the modal boxes in window tests: records what would be shown.
class RecordingBoxes final : public tabulon::MessageBoxes {
public:
    void ShowNotice(QWidget*, const QString& text) override { notices.append(text); }
    void ShowError(QWidget*, const QString& text) override { errors.append(text); }
    bool Ask(QWidget*, const QString& text, const QString&, const QString&) override
    {
        questions.append(text);
        return answerYes;
    }

    QStringList notices;
    QStringList errors;
    QStringList questions;
    bool answerYes = false; // what every question is answered
};
