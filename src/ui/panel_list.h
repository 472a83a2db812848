#pragma once

#include <QComboBox>

class QWheelEvent;

namespace tabulon {

// A list of the window's panels ("Export für:", "runden auf" ...). The wheel
// over it changes the choice only while it has the focus; otherwise it
// scrolls the panel, as over any other place of it, so that scrolling past
// the list never changes a setting unseen.
class PanelList final : public QComboBox {
public:
    explicit PanelList(QWidget* parent);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace tabulon
