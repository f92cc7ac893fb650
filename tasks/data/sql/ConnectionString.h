#pragma once
// The ODBC connection strings of the two ODBC kinds of a database page, from the
// page's server, database, user and password. Every value is written in braces with
// "}" doubled, so that a ";" or "}" in a password stays inside its value instead of
// adding keys.
#include <string>
#include <string_view>

namespace kv {

// {value} with every "}" doubled.
std::string OdbcValue(std::string_view value);

// MS SQL Server through the FreeTDS driver: the server ("host", "host,port",
// "host:port" or "host\instance") as the data source, the database as the initial
// catalog, the user, the password and the computer name as the workstation.
std::string MsSqlConnectionString(const std::string& server, const std::string& database, const std::string& user,
                                  const std::string& password, const std::string& workstation);
// MySQL/MariaDB through the "MariaDB Unicode" driver: server ("host" or "host:port"),
// user and password; the database option is not part of the connection.
std::string MySqlConnectionString(const std::string& server, const std::string& user, const std::string& password);

// The string as a log or trace may show it: the password's value left out.
std::string ConnectionStringForLog(std::string_view connection);

}  // namespace kv
