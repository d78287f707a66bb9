// Reading a provider's query.
#include "platform/dataset/provider.h"

#include "platform/dataset/error.h"
#include "platform/fb/query.h"

namespace dataset {

fb::ResultSet Provider::fetch() {
    if (!m_query) throw Error("Provider " + m_name + " has no query");
    return m_query->open();
}

}  // namespace dataset
