// Master interface, status objects and the conversion of status vectors into fb::Error.
#include "platform/fb/handles.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <utility>

#include "platform/fb/error.h"

namespace fb::detail {

Firebird::IMaster* master() {
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util() { return master()->getUtilInterface(); }

namespace {

struct KeptStatus {
    Firebird::IStatus* status = nullptr;
    ~KeptStatus() {
        if (status) status->dispose();
    }
};

thread_local KeptStatus kept;

Firebird::IStatus* takeStatus() {
    if (Firebird::IStatus* status = std::exchange(kept.status, nullptr)) return status;
    return master()->getStatus();
}

}  // namespace

void StatusDisposer::operator()(Firebird::IStatus* s) const {
    if (kept.status) return s->dispose();
    s->init();
    kept.status = s;
}

Status::Status() : m_status(takeStatus()), m_wrapper(m_status.get()) {}

bool Status::failed() const {
    return (m_status->getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

namespace {

Error errorFromStatus(Firebird::IStatus* status) {
    char text[4096];
    unsigned length = util()->formatStatus(text, sizeof text, status);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    const ISC_STATUS* vector = reinterpret_cast<const ISC_STATUS*>(status->getErrors());
    long gds = (vector[0] == isc_arg_gds) ? static_cast<long>(vector[1]) : 0;
    int sqlCode = static_cast<int>(isc_sqlcode(vector));
    char state[6] = {};
    fb_sqlstate(state, vector);
    return Error(message, gds, sqlCode, std::string(state, 5));
}

}  // namespace

void Status::check() {
    if (!failed()) return;
    Error error = errorFromStatus(m_status.get());
    m_wrapper.init();
    throw error;
}

}  // namespace fb::detail
