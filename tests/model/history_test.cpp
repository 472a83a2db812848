/*
 * Exercises the bounded undo and redo history through its public calls. A step is recorded with
 * its name and the state before it; Undo and Redo take the current state and return the one to go
 * to, so the tests carry the state along by hand.
 */
#include "model/history.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using tabulon::History;

TEST(History, KeepsTheLastStepsAndDropsTheOldestFirst)
{
    History<int> history(50);
    int state = 0;
    for (int step = 1; step <= 60; ++step) {
        // The state passed is the one before the step: step 60 is recorded with 59.
        history.Done(u"Schritt %1"_s.arg(step), state);
        state = step;
    }
    int undone = 0;
    while (history.CanUndo()) {
        state = history.Undo(state);
        ++undone;
    }
    EXPECT_EQ(undone, 50);
    EXPECT_EQ(state, 10); // the state before step 11, the oldest kept
    EXPECT_EQ(history.RedoName(), u"Schritt 11"_s);
    while (history.CanRedo()) {
        state = history.Redo(state);
    }
    EXPECT_EQ(state, 60);
    EXPECT_EQ(history.UndoName(), u"Schritt 60"_s);
}

TEST(History, ANewStepDropsWhatCouldBeDoneAgain)
{
    History<QString> history(50);
    history.Done(u"a"_s, u"leer"_s);
    history.Done(u"b"_s, u"nach a"_s);
    EXPECT_EQ(history.Undo(u"nach b"_s), u"nach a"_s);
    EXPECT_TRUE(history.CanRedo());
    // Undoing b left it open to be redone; recording c from that same state must discard it.
    history.Done(u"c"_s, u"nach a"_s);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.RedoName(), QString());
    EXPECT_EQ(history.UndoName(), u"c"_s);
}
