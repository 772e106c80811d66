#pragma once

#include <QString>
#include <stdexcept>

namespace dbf {

// Every failure of the table component: missing or damaged file, unknown field, locked file,
// a value that does not fit its field. The message is German and meant for the user.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), text_(message) {}
    const QString& message() const { return text_; }

private:
    QString text_;
};

} // namespace dbf
