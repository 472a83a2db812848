#pragma once

#include "recording_boxes.h"
#include "ui/unit1.h"

#include <QProgressDialog>
#include <QTemporaryDir>

#include <functional>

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
        options.ticks = std::move(ticks);
        options.progressShown = [this](QProgressDialog* dialog) {
            if (onProgress) {
                onProgress(dialog);
            }
        };
        form = std::make_unique<tabulon::TForm1>(options);
    }

    QTemporaryDir dir;
    RecordingBoxes boxes;
    QString chosen;
    // Told of every progress dialog before its work starts.
    std::function<void(QProgressDialog*)> onProgress;
    std::unique_ptr<tabulon::TForm1> form;
};
