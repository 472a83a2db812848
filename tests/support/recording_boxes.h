#pragma once

#include "ui/message_boxes.h"

#include <QStringList>

// Stands in for the modal boxes in window tests: records what would be shown.
class RecordingBoxes final : public tabulon::MessageBoxes {
public:
    void ShowNotice(QWidget*, const QString& text) override { notices.append(text); }
    void ShowError(QWidget*, const QString& text) override { errors.append(text); }

    QStringList notices;
    QStringList errors;
};
