#pragma once

#include <QString>

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace tabulon {

// The steps that can be taken back ("Rückgängig") and done again
// ("Wiederholen"). A step is kept as the whole state before it, under its
// name; a state that shares what did not change (as copies of a Grid do)
// costs only what the step changed. At most `limit` steps are kept, the
// oldest dropped first.
template <class State> class History {
public:
    explicit History(std::size_t limit) : m_limit(limit) {}

    // A step named `name` was done, starting from `before`. What could be
    // done again is gone.
    void Done(QString name, State before)
    {
        m_redo.clear();
        m_undo.push_back({std::move(name), std::move(before)});
        if (m_undo.size() > m_limit) {
            m_undo.pop_front();
        }
    }

    [[nodiscard]] bool CanUndo() const noexcept { return !m_undo.empty(); }
    [[nodiscard]] bool CanRedo() const noexcept { return !m_redo.empty(); }
    // The name of the step Undo / Redo would take; empty when there is none.
    [[nodiscard]] QString UndoName() const
    {
        return m_undo.empty() ? QString() : m_undo.back().name;
    }
    [[nodiscard]] QString RedoName() const
    {
        return m_redo.empty() ? QString() : m_redo.back().name;
    }

    // The state Undo would give back; null when there is none.
    [[nodiscard]] const State* UndoState() const noexcept
    {
        return m_undo.empty() ? nullptr : &m_undo.back().state;
    }

    // Takes the last step back: answers the state before it, and keeps
    // `current` for Redo. Only when CanUndo().
    [[nodiscard]] State Undo(State current)
    {
        Entry entry = std::move(m_undo.back());
        m_undo.pop_back();
        m_redo.push_back({entry.name, std::move(current)});
        return std::move(entry.state);
    }

    // Does the last step taken back again: answers the state after it, and
    // keeps `current` for Undo. Only when CanRedo().
    [[nodiscard]] State Redo(State current)
    {
        Entry entry = std::move(m_redo.back());
        m_redo.pop_back();
        m_undo.push_back({entry.name, std::move(current)});
        return std::move(entry.state);
    }

private:
    struct Entry {
        QString name;
        State state;
    };
    std::size_t m_limit;
    std::deque<Entry> m_undo;
    std::vector<Entry> m_redo;
};

} // namespace tabulon
