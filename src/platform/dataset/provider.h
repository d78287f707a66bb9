// Joins a query to the datasets that show its rows: opening and refreshing read through it.
#pragma once

#include <string>

#include "platform/fb/result_set.h"

namespace fb {
class Query;
}

namespace dataset {

class Provider {
public:
    Provider(std::string name, fb::Query* query) : m_name(std::move(name)), m_query(query) {}

    const std::string& name() const { return m_name; }
    fb::Query* query() const { return m_query; }
    void setQuery(fb::Query* query) { m_query = query; }

    // Runs the query and reads every row; throws fb::Error from the database.
    fb::ResultSet fetch();

private:
    std::string m_name;
    fb::Query* m_query;
};

}  // namespace dataset
