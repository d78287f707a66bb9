// The script library: programs kept in the master table p_object, imported from text files and
// run against a registered database, where functions and procedures are stored into its own
// p_object. No widgets here: questions and errors go through the dialog service.
#pragma once

#include <string>
#include <vector>

#include "platform/dataset/data_set.h"
#include "platform/dataset/provider.h"
#include "platform/fb/query.h"

class DebugWindow;
class Tdatabase_rec;
namespace fb {
class Connection;
}

class ScriptLibrary {
public:
    explicit ScriptLibrary(fb::Connection* master);
    ScriptLibrary(const ScriptLibrary&) = delete;
    ScriptLibrary& operator=(const ScriptLibrary&) = delete;

    // The rows "obj_name", "data" and "is_active", by name.
    dataset::DataSet& rows() { return cds_object; }
    const dataset::DataSet& rows() const { return cds_object; }
    // Reads the rows (again). Throws fb::Error when the master database has no p_object.
    void Open();

    // Appends one row per file, in the given order, each written at once; the name is the
    // path, the text is read as UTF-8 or else GB18030. A file that fails asks whether to stop;
    // its row is dropped either way.
    void ImportScripts(const std::vector<std::string>& paths);

    // Runs the scripts of these names (found without case) in order, each in a transaction of
    // its own on the target's connection: a plain program runs, a function or procedure is
    // stored into the target's p_object. Each script's "is_active" becomes "Y" or "N"; a
    // failure is shown with the script's name and the next script runs. A target busy with a
    // transaction stops the run. What the scripts printed is shown once the run has ended. The
    // current row stays where it was. A run asked for while one is in progress (print lets
    // commands arrive) does nothing.
    void RunScripts(const std::vector<std::string>& names, Tdatabase_rec& target);

private:
    bool runScript(Tdatabase_rec& target, const std::string& name, const std::string& script,
                   DebugWindow& output);
    void markScript(const std::string& name, bool succeeded);

    fb::Connection* m_master;
    fb::Query qry_object;
    dataset::Provider prd_object;
    dataset::DataSet cds_object;
    bool m_running = false;
};
