// The in-memory dataset: cursor, filter, locate, notifications, editing and its change log.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>

#include "platform/dataset/data_set.h"
#include "platform/dataset/error.h"
#include "support/field_def_builder.h"

using dataset::DataSet;
using dataset::Event;
using dataset::Subscription;
using dataset::UpdateStatus;
using fb::Value;
using testing_support::field;

namespace {

// Three rows: (1, "Alpha"), (2, "beta"), (3, null).
fb::ResultSet threeRows() {
    fb::ResultSet rs;
    rs.fields = {field("ID", fb::DataType::Integer), field("NAME", fb::DataType::String)};
    rs.rows = {{Value::integer(1), Value::text("Alpha")},
               {Value::integer(2), Value::text("beta")},
               {Value::integer(3), Value()}};
    return rs;
}

// Walks from the first row to eof, writing each ID and a comma, then moves back to the starting
// row by bookmark. The lowercase "id" works because names are matched without case.
std::string ids(DataSet& ds) {
    std::string out;
    auto mark = ds.bookmark();
    for (ds.first(); !ds.eof(); ds.next()) out += ds.value("id").toText() + ",";
    ds.gotoBookmark(mark);
    return out;
}

class DataSetTest : public ::testing::Test {
protected:
    DataSet ds;
    std::vector<Event> events;
    // Keeps the fixture's listener, which records every event in events, subscribed for the whole
    // test.
    Subscription heard;
    void SetUp() override {
        ds.open(threeRows());
        heard = ds.subscribe([this](Event e) { events.push_back(e); });
    }
};

TEST_F(DataSetTest, CursorWalksTheRows) {
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_TRUE(ds.bof());
    ds.next();
    ds.next();
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_FALSE(ds.eof());
    // Stepping past the last row sets eof but leaves recNo at 3.
    ds.next();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 3);
    // From eof, prior lands on row 2, not back on row 3.
    ds.prior();
    EXPECT_EQ(ds.value("NAME").text(), "beta");
    ds.first();
    // prior on the first row stays there and sets bof.
    ds.prior();
    EXPECT_TRUE(ds.bof());
    ds.setRecNo(3);
    EXPECT_TRUE(ds.value("name").isNull());
    EXPECT_EQ(ds.fieldIndex("nAmE"), 1);
    // An unknown name throws, while fieldIndex above matches a known one in any case.
    EXPECT_THROW(ds.value("missing"), dataset::Error);

    // With no rows, recNo is 0, both ends are reached at once, and reading a field gives null
    // instead of throwing.
    DataSet empty;
    empty.createDataSet({field("ID", fb::DataType::Integer)});
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_TRUE(empty.value(0).isNull());
}

TEST_F(DataSetTest, LocateExactOrWithoutCase) {
    struct Case {
        const char* name;
        bool caseInsensitive;
        bool found;
        int recNo;
    };
    // Matching is exact unless caseInsensitive is set; a failed locate leaves the cursor where
    // first() put it, on row 1.
    const Case cases[] = {
        {"beta", false, true, 2}, {"BETA", false, false, 1}, {"BETA", true, true, 2},
        {"alpha", true, true, 1}, {"gamma", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ds.first();
        EXPECT_EQ(ds.locate("NAME", Value::text(c.name), {c.caseInsensitive}), c.found);
        EXPECT_EQ(ds.recNo(), c.recNo);
    }
    // The ID is given as the text "2" and still matches the integer 2.
    EXPECT_TRUE(ds.locate(std::vector<std::string>{"ID", "NAME"},
                          std::vector<Value>{Value::text("2"), Value::text("beta")}));
}

TEST_F(DataSetTest, FilterShowsMatchingRowsAndKeepsTheCurrentOne) {
    ds.setRecNo(2);
    // The current row passes the filter and stays current; clearing the filter puts it back at
    // position 2.
    ds.setFilter("NAME", Value::text("beta"));
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value("ID").toText(), "2");
    ds.clearFilter();
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.recNo(), 2);
    ds.setFilter("ID", Value::integer(9));
    EXPECT_TRUE(ds.isEmpty());
}

TEST_F(DataSetTest, BookmarksSurviveInsertsButNotDeletes) {
    ds.setRecNo(2);
    auto mark = ds.bookmark();
    ds.first();
    // Inserting before row 1 shifts the marked row from position 2 to 3, and the bookmark follows
    // the row, not the position.
    ds.insert();
    ds.setValue("ID", Value::integer(0));
    ds.post();
    EXPECT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.recNo(), 3);
    // The cursor is on the marked row, so this deletes it and the bookmark is then refused.
    ds.remove();
    EXPECT_FALSE(ds.gotoBookmark(mark));
}

// A bookmark names its row by id: it finds the row after other rows come and go, and is
// refused once that row is freed or the rows are closed or read again, even when a new row
// sits where the old one was.
TEST(DataSetBookmark, GoesBackToItsRowOnlyWhileThatRowLives) {
    using Step = void (*)(DataSet&);
    struct Case {
        const char* name;
        Step mark;   // puts the cursor on the row to mark
        Step after;  // what happens before going back
        bool found;
        int recNo;       // where going back lands
        const char* id;  // the ID of that row
    };
    // In "inserted, marked before its post", the mark is taken while the new row is still being
    // inserted; last() posts it, and the bookmark finds ID 5 at position 2. In "deleted and
    // merged", the merge frees the deleted row for good, so the rows appended later cannot satisfy
    // its bookmark.
    const Case cases[] = {
        {"nothing changed", [](DataSet& ds) { ds.setRecNo(2); }, [](DataSet& ds) { ds.last(); },
         true, 2, "2"},
        {"deleted, then undone", [](DataSet& ds) { ds.setRecNo(2); },
         [](DataSet& ds) {
             ds.remove();
             ds.undoLastChange();
             ds.first();
         },
         true, 2, "2"},
        {"inserted, marked before its post",
         [](DataSet& ds) {
             ds.setRecNo(2);
             ds.insert();
             ds.setValue("ID", Value::integer(5));
         },
         [](DataSet& ds) { ds.last(); }, true, 2, "5"},
        {"deleted and merged, rows appended after", [](DataSet& ds) { ds.setRecNo(2); },
         [](DataSet& ds) {
             ds.remove();
             ds.mergeChangeLog();
             for (int id : {7, 8}) {
                 ds.append();
                 ds.setValue("ID", Value::integer(id));
                 ds.post();
             }
         },
         false, 0, ""},
        {"its insert cancelled, another row inserted",
         [](DataSet& ds) {
             ds.setRecNo(2);
             ds.insert();
         },
         [](DataSet& ds) {
             ds.cancel();
             ds.insert();
             ds.setValue("ID", Value::integer(9));
             ds.post();
             ds.last();
         },
         false, 0, ""},
        {"filtered out", [](DataSet& ds) { ds.setRecNo(2); },
         [](DataSet& ds) { ds.setFilter("ID", Value::integer(1)); }, false, 0, ""},
        {"closed", [](DataSet& ds) { ds.setRecNo(2); }, [](DataSet& ds) { ds.close(); }, false, 0,
         ""},
        {"closed and reopened", [](DataSet& ds) { ds.setRecNo(2); },
         [](DataSet& ds) {
             ds.close();
             ds.open(threeRows());
         },
         false, 0, ""},
        {"rows read again", [](DataSet& ds) { ds.setRecNo(2); },
         [](DataSet& ds) { ds.open(threeRows()); }, false, 0, ""},
    };
    // Each case builds its own dataset, so no case's changes reach another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataSet ds;
        ds.open(threeRows());
        c.mark(ds);
        DataSet::Bookmark mark = ds.bookmark();
        c.after(ds);
        int before = ds.recNo();
        EXPECT_EQ(ds.gotoBookmark(mark), c.found);
        if (c.found) {
            EXPECT_EQ(ds.recNo(), c.recNo);
            EXPECT_EQ(ds.value("ID").toText(), c.id);
        } else {
            EXPECT_EQ(ds.recNo(), before);  // a refused bookmark leaves the cursor alone
        }
    }
}

// Listeners named by a letter write it when told; B changes the list the first time it is told.
struct ListenerPanel {
    // act runs once, on B's first notification; later events only record letters.
    ListenerPanel(DataSet& dataSet, void (*action)(ListenerPanel&)) : ds(dataSet), act(action) {}

    DataSet& ds;
    void (*act)(ListenerPanel&);
    std::string heard;
    // One subscription per letter; remove() resets it, and ids.at throws std::out_of_range for a
    // letter never added.
    std::map<char, Subscription> ids;
    bool acted = false;

    void add(char name) {
        ids[name] = ds.subscribe([this, name](Event) {
            heard += name;
            if (name == 'B' && !acted) {
                acted = true;
                act(*this);
            }
        });
    }
    void remove(char name) { ids.at(name).reset(); }
};

TEST(DataSetListeners, ChangesDuringANotification) {
    struct Case {
        const char* name;
        void (*act)(ListenerPanel&);
        const char* heard;  // who heard the first event, then who heard the second
        int held;           // listeners held after the first event
    };
    // Trace of "adds one, then scrolls": A and B hear the first event, then B adds D and calls
    // next(). That inner event reaches A, B, C and D. The outer event then resumes at C and skips
    // D, giving "ABABCDC". In "removes a later one", C is dropped before its turn, so the first
    // event reaches only A and B. A listener added during an event hears only later events, as
    // "adds one" shows with ABC and then ABCD.
    const Case cases[] = {
        {"removes a later one", [](ListenerPanel& p) { p.remove('C'); }, "AB|AB", 2},
        {"removes an earlier one", [](ListenerPanel& p) { p.remove('A'); }, "ABC|BC", 2},
        {"removes itself", [](ListenerPanel& p) { p.remove('B'); }, "ABC|AC", 2},
        {"adds one", [](ListenerPanel& p) { p.add('D'); }, "ABC|ABCD", 4},
        {"removes itself and adds one",
         [](ListenerPanel& p) {
             p.remove('B');
             p.add('D');
         },
         "ABC|ACD", 3},
        // An event raised inside another reaches the listener added before it, and not the
        // one removed before it; the outer event then goes on without the removed one.
        {"adds one, then scrolls",
         [](ListenerPanel& p) {
             p.add('D');
             p.ds.next();
         },
         "ABABCDC|ABCD", 4},
        {"removes a later one, then scrolls",
         [](ListenerPanel& p) {
             p.remove('C');
             p.ds.next();
         },
         "ABAB|AB", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataSet ds;
        ds.open(threeRows());
        ListenerPanel panel{ds, c.act};
        for (char name : {'A', 'B', 'C'}) panel.add(name);
        ds.first();
        // Counted after the first event, once the changes made during it have taken effect.
        EXPECT_EQ(ds.listenerCount(), c.held);
        panel.heard += '|';
        // first() notifies again even though the cursor is already on row 1.
        ds.first();
        EXPECT_EQ(panel.heard, c.heard);
    }
}

TEST_F(DataSetTest, ListenerListDoesNotGrowWithAddAndRemove) {
    // base includes the fixture's own listener.
    const int base = ds.listenerCount();
    int told = 0;
    int heldWhileTold = 0;
    Subscription self;
    for (int i = 0; i < 50; ++i) {
        // The listener removes itself while being told and then records the count.
        self = ds.subscribe([&](Event) {
            ++told;
            self.reset();
            heldWhileTold = ds.listenerCount();
        });
        ds.subscribe([](Event) {}).reset();  // outside a notification: gone at once
        EXPECT_EQ(ds.listenerCount(), base + 1);
        ds.first();
        EXPECT_EQ(heldWhileTold, base + 1);  // its slot stays while the event runs
        // When the event is over its slot is dropped, so each of the 50 rounds ends back at base.
        EXPECT_EQ(ds.listenerCount(), base);
    }
    // Each self-removing listener was told exactly once, by its own round's first().
    EXPECT_EQ(told, 50);

    // A listener that throws still leaves the list compacted and later removals immediate.
    Subscription thrower = ds.subscribe([&](Event) {
        thrower.reset();
        throw std::runtime_error("grid failed");
    });
    // The listener's exception passes out of first() to the caller.
    EXPECT_THROW(ds.first(), std::runtime_error);
    EXPECT_EQ(ds.listenerCount(), base);
    ds.subscribe([](Event) {}).reset();
    EXPECT_EQ(ds.listenerCount(), base);
    events.clear();
    ds.first();
    // The fixture's listener still hears events after the throw, and first() raises Scrolled even
    // from row 1.
    EXPECT_EQ(events, std::vector<Event>{Event::Scrolled});
}

// A subscription and its dataset may go in either order; a listener hears Gone once, even
// while controls are disabled, and a token moved away no longer removes anything.
TEST(DataSetListeners, SubscriptionAndDatasetGoInEitherOrder) {
    Subscription outlives;
    std::vector<Event> toldBeforeGoing;
    {
        DataSet ds;
        ds.open(threeRows());
        Subscription dropped = ds.subscribe([](Event) {});
        outlives = ds.subscribe([&](Event e) { toldBeforeGoing.push_back(e); });
        EXPECT_EQ(ds.listenerCount(), 2);
        // The move leaves dropped inactive, so resetting it removes nothing and the count stays 2.
        Subscription moved = std::move(dropped);
        EXPECT_FALSE(dropped.active());
        dropped.reset();
        EXPECT_EQ(ds.listenerCount(), 2);
        moved.reset();
        EXPECT_EQ(ds.listenerCount(), 1);
        EXPECT_TRUE(outlives.active());
        // Controls are still disabled when ds is destroyed at the end of this block, yet Gone is
        // delivered.
        ds.disableControls();
    }
    EXPECT_EQ(toldBeforeGoing, std::vector<Event>{Event::Gone});
    EXPECT_FALSE(outlives.active());
    outlives.reset();  // nothing left to remove: must not reach the freed dataset
}

TEST_F(DataSetTest, NotificationsAndTheSwitchThatHoldsThem) {
    ds.next();
    ds.edit();
    ds.setValue("NAME", Value::text("b"));
    ds.post();
    ds.append();
    ds.cancel();
    ds.remove();
    // edit and setValue raise nothing; after the scroll only post, append, cancel and remove are
    // heard.
    EXPECT_EQ(events, (std::vector<Event>{Event::Scrolled, Event::Posted, Event::Inserted,
                                          Event::Cancelled, Event::Deleted}));
    events.clear();
    ds.disableControls();
    // Disabling nests: the first enableControls below releases nothing, and only the matching
    // second one does.
    ds.disableControls();
    ds.first();
    ds.next();
    ds.enableControls();
    EXPECT_TRUE(events.empty());
    ds.enableControls();
    // The two scrolls held while disabled come out as a single DataChanged.
    EXPECT_EQ(events, std::vector<Event>{Event::DataChanged});
}

TEST_F(DataSetTest, InsertGoesBeforeTheCurrentRowAppendAtTheEnd) {
    ds.setRecNo(2);
    // The new row takes position 2, and the former row 2 moves to position 3.
    ds.insert();
    ds.setValue("ID", Value::integer(10));
    ds.post();
    EXPECT_EQ(ds.recNo(), 2);
    // append places its row after the last one.
    ds.append();
    ds.setValue("ID", Value::integer(20));
    ds.next();  // leaving the row posts it
    EXPECT_EQ(ds.state(), dataset::State::Browse);
    EXPECT_EQ(ids(ds), "1,10,2,3,20,");
    ds.setRecNo(2);
    ds.insert();
    // Cancelling the insert removes the unposted row and leaves the cursor at position 2, on ID
    // 10.
    ds.cancel();
    EXPECT_EQ(ids(ds), "1,10,2,3,20,");
    EXPECT_EQ(ds.value("ID").toText(), "10");
}

TEST_F(DataSetTest, EditingRules) {
    // setValue needs edit or insert state, so it throws in browse.
    EXPECT_THROW(ds.setValue("NAME", Value::text("x")), dataset::Error);
    ds.edit();
    ds.setValue("NAME", Value::text("changed"));
    EXPECT_EQ(ds.value("NAME").text(), "changed");
    // oldValue keeps the value from before the edit, while value() shows the edit buffer.
    EXPECT_EQ(ds.oldValue(1).text(), "Alpha");
    ds.cancel();
    // cancel drops the buffer and logs nothing.
    EXPECT_EQ(ds.value("NAME").text(), "Alpha");
    EXPECT_EQ(ds.changeCount(), 0);

    // A read-only field still allows edit but refuses a new value for itself.
    ds.fieldFlags(0).readOnly = true;
    ds.edit();
    EXPECT_THROW(ds.setValue("ID", Value::integer(5)), dataset::Error);
    ds.cancel();

    // A read-only dataset refuses to start any change.
    ds.setReadOnly(true);
    EXPECT_THROW(ds.edit(), dataset::Error);
    EXPECT_THROW(ds.insert(), dataset::Error);
    EXPECT_THROW(ds.remove(), dataset::Error);
}

TEST_F(DataSetTest, ChangeLogKeepsStatusOldAndNewValues) {
    ds.edit();  // row 1: modified, its name set to null
    ds.setValue("NAME", Value());
    ds.post();
    ds.next();  // row 2: deleted
    ds.remove();
    ds.append();  // new row with only ID given
    ds.setValue("ID", Value::integer(4));
    ds.post();
    ds.edit();  // an edit of an inserted row keeps it inserted
    ds.setValue("NAME", Value::text("four"));
    ds.post();
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::usInserted);
    // Three rows changed once each: row 1 modified, row 2 deleted, the new row inserted. Editing
    // the inserted row adds no entry.
    EXPECT_EQ(ds.changeCount(), 3);

    std::vector<dataset::DeltaRow> delta = ds.delta();
    ASSERT_EQ(delta.size(), 3u);
    EXPECT_EQ(delta[0].status, UpdateStatus::usModified);
    EXPECT_EQ(delta[0].oldValues[1], Value::text("Alpha"));
    EXPECT_FALSE(delta[0].newValues[0].has_value());  // no new value
    ASSERT_TRUE(delta[0].newValues[1].has_value());   // a new value that is null
    EXPECT_TRUE(delta[0].newValues[1]->isNull());
    EXPECT_EQ(delta[1].status, UpdateStatus::usDeleted);
    EXPECT_EQ(delta[1].oldValues[0], Value::integer(2));
    EXPECT_EQ(delta[2].status, UpdateStatus::usInserted);
    // An inserted row has no old values at all.
    EXPECT_TRUE(delta[2].oldValues.empty());
    EXPECT_EQ(delta[2].newValues[1], Value::text("four"));
}

// The change log as delta() gives it: "M2:NAME=x" is row 2 modified with a new NAME, "D3" row 3
// deleted, "I:ID=9" an inserted row; in the order the rows were first changed.
std::string deltaText(const DataSet& ds) {
    static const char* const kinds = "UMID";
    std::string out;
    for (const dataset::DeltaRow& row : ds.delta()) {
        out += kinds[static_cast<int>(row.status)];
        // The old ID names the row; an inserted row has none, so its "I" is followed directly by
        // its fields.
        if (!row.oldValues.empty()) out += row.oldValues[0].toText();
        // Only fields given a new value are printed, and a value set to null prints as "null".
        for (int f = 0; f < ds.fieldCount(); ++f)
            if (row.newValues[f])
                out += ":" + ds.fieldDef(f).name + "=" +
                       (row.newValues[f]->isNull() ? "null" : row.newValues[f]->toText());
        out += " ";
    }
    return out;
}

void editName(DataSet& ds, int recNo, const char* name) {
    ds.setRecNo(recNo);
    ds.edit();
    ds.setValue("NAME", Value::text(name));
    ds.post();
}

// With post false the row stays in insert state, its ID still in the edit buffer.
void appendId(DataSet& ds, int id, bool post = true) {
    ds.append();
    ds.setValue("ID", Value::integer(id));
    if (post) ds.post();
}

TEST_F(DataSetTest, DeltaListsEachChangedRowOnceInTheOrderOfItsFirstChange) {
    const struct {
        const char* label;
        std::function<void(DataSet&)> changes;
        const char* delta;
        int changeCount;
    } cases[] = {
        {"later_rows_first",
         [](DataSet& d) {
             editName(d, 3, "c");
             editName(d, 1, "a");
             // Row 3's second edit changes its entry to "cc" and keeps it before row 1.
             editName(d, 3, "cc");
         },
         "M3:NAME=cc M1:NAME=a ", 2},
        {"modified_then_deleted_keeps_the_baseline",
         [](DataSet& d) {
             editName(d, 2, "b");
             d.setRecNo(2);
             // The deletion replaces row 2's modification; the entry shows old ID 2, the value
             // from before any edit.
             d.remove();
         },
         "D2 ", 1},
        // The new value waits in the edit buffer until the row is posted.
        {"new_row_not_yet_posted_comes_first",
         [](DataSet& d) {
             editName(d, 2, "b");
             // The unposted row is listed ahead of row 2, even though row 2 changed first.
             appendId(d, 9, false);
         },
         "I:ID=null M2:NAME=b ", 2},
        {"undone_changes_leave_the_rest",
         [](DataSet& d) {
             editName(d, 1, "a");
             editName(d, 2, "b");
             appendId(d, 9);
             // The first undo removes the insert of 9, and the second removes row 2's edit,
             // leaving only row 1's.
             d.undoLastChange();
             d.undoLastChange();
         },
         "M1:NAME=a ", 1},
        {"merged_insert_is_a_row_like_the_others",
         [](DataSet& d) {
             appendId(d, 9);
             editName(d, 1, "a");
             d.setRecNo(2);
             d.remove();
             // After the merge the rows are 1, 3 and 9 with nothing logged, so position 3 below is
             // the row with ID 9.
             d.mergeChangeLog();
             editName(d, 3, "nine");
             editName(d, 1, "aa");
         },
         "M9:NAME=nine M1:NAME=aa ", 2},
        {"merged_rows_are_the_new_baseline",
         [](DataSet& d) {
             editName(d, 1, "a");
             d.mergeChangeLog();
             // Restoring the value from before the merge is still a change, because the merged "a"
             // is now the baseline.
             editName(d, 1, "Alpha");
         },
         "M1:NAME=Alpha ", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DataSet d;
        d.open(threeRows());
        c.changes(d);
        EXPECT_EQ(deltaText(d), c.delta);
        EXPECT_EQ(d.changeCount(), c.changeCount);
    }
}

TEST_F(DataSetTest, InsertThenDeleteLeavesNothing) {
    ds.append();
    ds.setValue("ID", Value::integer(9));
    ds.post();
    // Deleting a row whose only change was its insert drops it from the log entirely.
    ds.remove();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_TRUE(ds.delta().empty());
    EXPECT_EQ(ids(ds), "1,2,3,");
}

TEST_F(DataSetTest, UndoLastChangeStepsBack) {
    ds.edit();
    ds.setValue("NAME", Value::text("a1"));
    ds.post();
    ds.edit();
    ds.setValue("NAME", Value::text("a2"));
    ds.post();
    ds.setRecNo(2);
    ds.remove();
    ds.append();
    ds.setValue("ID", Value::integer(7));
    ds.post();

    EXPECT_TRUE(ds.undoLastChange());  // the insert
    EXPECT_EQ(ids(ds), "1,3,");
    EXPECT_TRUE(ds.undoLastChange());  // the delete, back in its place
    EXPECT_EQ(ids(ds), "1,2,3,");
    EXPECT_EQ(ds.value("ID").toText(), "2");
    // Undo steps back one post at a time: row 1 keeps its first edit, "a1", and stays modified.
    EXPECT_TRUE(ds.undoLastChange());
    ds.first();
    EXPECT_EQ(ds.value("NAME").text(), "a1");
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::usModified);
    // The last step restores the original value and the unmodified status.
    EXPECT_TRUE(ds.undoLastChange());
    EXPECT_EQ(ds.value("NAME").text(), "Alpha");
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::usUnmodified);
    // With nothing left to undo, it returns false.
    EXPECT_FALSE(ds.undoLastChange());
}

TEST_F(DataSetTest, CancelUpdatesRestoresTheBaselineAndMergeMakesANewOne) {
    ds.edit();
    ds.setValue("NAME", Value::text("x"));
    ds.post();
    ds.setRecNo(3);
    ds.remove();
    ds.append();
    ds.setValue("ID", Value::integer(8));
    ds.post();
    // Drops every logged change at once: the deleted row returns and the appended one goes.
    ds.cancelUpdates();
    EXPECT_EQ(ids(ds), "1,2,3,");
    EXPECT_EQ(ds.changeCount(), 0);
    ds.first();
    EXPECT_EQ(ds.value("NAME").text(), "Alpha");

    ds.edit();
    ds.setValue("NAME", Value::text("y"));
    ds.post();
    ds.setRecNo(2);
    ds.remove();
    // The merge makes the current rows the baseline: the deleted row is gone for good, the edited
    // name becomes the old value, and nothing remains to undo.
    ds.mergeChangeLog();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ids(ds), "1,3,");
    ds.first();
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::usUnmodified);
    EXPECT_EQ(ds.oldValue(1).text(), "y");
    EXPECT_FALSE(ds.undoLastChange());
}

}  // namespace
