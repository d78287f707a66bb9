// Values: type names, clearing, and free-standing values with their list.
#include "interpreter/data_rec.h"

#include "interpreter/error.h"
#include "interpreter/live_counters.h"
#include "platform/rtl/date_serial.h"
#include "platform/rtl/float_text.h"

// The type code is the table index: 0 gives "char" and 12 gives "pointer". Any code outside 0 to
// 12 gives an empty name instead of reading past the table.
std::string TypeName(int code) {
    static const char* const kNames[] = {"char",  "varchar", "datetime", "numeric", "float",
                                         "integer", "bool",  "array",    "var",     "cursor",
                                         "blob",  "null",    "pointer"};
    return code >= 0 && code <= 12 ? kNames[code] : "";
}

// The value comes back unchanged when FitsInteger accepts it; otherwise the error text is
// kValueOutOfRange followed by the value's text.
long double CheckedInteger(long double value) {
    if (!FitsInteger(value)) throw InterpreterError(kValueOutOfRange + rtl::floatToText(value));
    return value;
}

// A zero year is the only failure sign checked here. On success the serial comes back narrowed to
// double.
double CheckedDate(long double serial) {
    const double value = static_cast<double>(serial);
    int year = 0, month = 0, day = 0;
    rtl::decodeDate(value, year, month, day);  // zeros outside years 1 to 9999
    if (year == 0) throw InterpreterError(kDateOutOfRange);
    return value;
}

// Appends at the tail and marks the value as listed, which lets contains tell this list's values
// apart; each add raises LiveCounters.dat, and each free lowers it.
void DataList::add(ListedData* value) {
    value->listed.m_listed = true;
    value->list = this;
    value->prev = m_last;
    value->next = nullptr;
    if (m_last) m_last->next = value;
    else m_first = value;
    m_last = value;
    ++m_count;
    ++LiveCounters.dat;
}

// A value this list does not contain is left alone and gives false.
bool DataList::free(Tdata_rec* value) {
    if (!contains(value)) return false;
    auto* listed = static_cast<ListedData*>(value);
    if (listed->prev) listed->prev->next = listed->next;
    else m_first = listed->next;
    if (listed->next) listed->next->prev = listed->prev;
    else m_last = listed->prev;
    --m_count;
    --LiveCounters.dat;
    // No cascade: an element's next link is its sibling, which its list value frees.
    delete listed;
    return true;
}

// Frees from the tail, one value at a time, until the list is empty.
void DataList::freeAll() {
    while (m_last) free(m_last);
}

DataList& FreeValueList() {
    static DataList list;
    return list;
}

// A null list puts the value on the shared free-value list.
Tdata_rec* NewData(DataList* list) {
    auto* value = new ListedData();
    (list ? *list : FreeValueList()).add(value);
    return value;
}

void FreeData(Tdata_rec* value) { FreeValueList().free(value); }

void FreeAllData() { FreeValueList().freeAll(); }

// A partial clear keeps type, length and scale and frees the element chain. A full clear cuts the
// chain link without freeing the elements, and resets the type to Var with token kind 24.
void ClearData(Tdata_rec* value, bool full) {
    if (!value) return;
    value->text.clear();
    value->date_value = 0;
    value->number_value = 0;
    value->bool_value = 0;
    value->null_flag = 1;
    if (full) {
        value->next_element = nullptr;
        value->variable = nullptr;
        value->type_code = TypeCode::Var;
        value->token_kind = 24;
        value->length = 0;
        value->scale = 0;
        return;
    }
    Tdata_rec* element = value->next_element;
    value->next_element = nullptr;
    while (element) {
        Tdata_rec* next = element->next_element;
        element->next_element = nullptr;  // freed one by one, not as a chain again
        FreeData(element);
        element = next;
    }
}
