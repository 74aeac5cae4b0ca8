/*
 * Turns the tool's argument list into one ToolCommand. The first word picks the command, the next
 * one or two words are its positional arguments, and the rest are options that OptionReader reads
 * and that are accepted only for the commands that use them. Every mistake raises a UsageError
 * whose message names the offending word or number. Numeric options are range-checked by count and
 * seed before they are stored. usageText supplies the help text for the help command.
 */
#include "CommandLine.h"

#include "ToolError.h"
#include "schema/Schema.h"

using namespace Qt::StringLiterals;

namespace tools {

namespace {

// Generous limits that still keep a demo file within reach of one run.
constexpr qint64 MaxItems = 1000000;
// The caps are inclusive, and each parsed value is later narrowed to int, which all three fit.
constexpr qint64 MaxPeople = 1000000;
constexpr qint64 MaxLendings = 10000000;

// Accepts a non-negative whole number up to max, inclusive. For example, count("--items",
// "1000000", MaxItems) returns 1000000, while "-3", "1e3", "12x" or an empty text raise a
// UsageError quoting the option, the limit and the rejected text.
qint64 count(const QString& option, const QString& text, qint64 max) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0 || value > max)
        throw UsageError(
            u"%1 needs a whole number from 0 to %2, not \"%3\"."_s.arg(option).arg(max).arg(text));
    return value;
}

// Unlike count, this leaves the range check to toUInt itself: any text that does not parse as an
// unsigned 32-bit number, an empty value included, is rejected.
quint32 seed(const QString& text) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok)
        throw UsageError(
            u"--seed needs a whole number from 0 to 4294967295, not \"%1\"."_s.arg(text));
    return value;
}

// Reads "--name VALUE" and "--name=VALUE" options after the positional arguments.
class OptionReader {
public:
    // Keeps a reference to the caller's list, so the list must outlive the reader. Reading starts
    // at index from, just past the positional arguments.
    OptionReader(const QStringList& arguments, qsizetype from) : args_(arguments), at_(from) {}

    // Returns false once every argument is consumed. Otherwise it fills name and value and moves
    // past one or two arguments: "--items=5" yields "--items" and "5" in one step, while "--items
    // 5" takes the following argument as the value, even if that one also begins with "--".
    bool next(QString& name, QString& value) {
        if (at_ >= args_.size())
            return false;
        const QString argument = args_[at_++];
        if (!argument.startsWith(u"--"_s))
            throw UsageError(u"Unexpected argument \"%1\"."_s.arg(argument));
        // Only the first '=' splits, so "--company=a=b" gives the value "a=b", and "--kind=" gives
        // an empty value that is stored as is.
        const qsizetype equals = argument.indexOf(u'=');
        if (equals >= 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
            return true;
        }
        name = argument;
        // A name at the very end with nothing after it is an error rather than an empty value.
        if (at_ >= args_.size())
            throw UsageError(u"%1 needs a value."_s.arg(name));
        value = args_[at_++];
        return true;
    }

private:
    const QStringList& args_;
    qsizetype at_;
};

// Matching is exact and case-sensitive. Help also accepts the two usual flag spellings, which
// therefore work only in the command position.
ToolCommand::Kind commandKind(const QString& word) {
    if (word == u"init"_s)
        return ToolCommand::Kind::Init;
    if (word == u"check"_s)
        return ToolCommand::Kind::Check;
    if (word == u"sql"_s)
        return ToolCommand::Kind::Sql;
    if (word == u"demo"_s)
        return ToolCommand::Kind::Demo;
    if (word == u"backup"_s)
        return ToolCommand::Kind::Backup;
    if (word == u"import"_s)
        return ToolCommand::Kind::Import;
    if (word == u"upgrade"_s)
        return ToolCommand::Kind::Upgrade;
    if (word == u"help"_s || word == u"--help"_s || word == u"-h"_s)
        return ToolCommand::Kind::Help;
    throw UsageError(u"Unknown command \"%1\"."_s.arg(word));
}

} // namespace

// Defaults are filled in before options are read, so an option overrides them, and a repeated
// option keeps its last value.
ToolCommand parseCommandLine(const QStringList& arguments) {
    if (arguments.isEmpty())
        throw UsageError(u"No command given."_s);
    ToolCommand command;
    command.kind = commandKind(arguments.first());
    // Help ignores every further argument, so "help anything" is not an error.
    if (command.kind == ToolCommand::Kind::Help)
        return command;

    // Every other command needs a non-empty file word. Init, check, demo and upgrade take nothing
    // more and go straight to their options.
    if (arguments.size() < 2 || arguments[1].isEmpty())
        throw UsageError(u"%1 needs a database file."_s.arg(arguments.first()));
    command.file = arguments[1];
    qsizetype optionsFrom = 2;
    // Only sql, backup and import take a second positional word, which moves option reading to
    // index 3. An sql statement of only spaces is refused, but an accepted one is kept untrimmed.
    if (command.kind == ToolCommand::Kind::Sql) {
        if (arguments.size() < 3 || arguments[2].trimmed().isEmpty())
            throw UsageError(u"sql needs a statement."_s);
        command.statement = arguments[2];
        optionsFrom = 3;
    }
    if (command.kind == ToolCommand::Kind::Backup) {
        if (arguments.size() < 3 || arguments[2].isEmpty())
            throw UsageError(u"backup needs a file to copy to."_s);
        command.destination = arguments[2];
        optionsFrom = 3;
    }
    if (command.kind == ToolCommand::Kind::Import) {
        if (arguments.size() < 3 || arguments[2].isEmpty())
            throw UsageError(u"import needs the new database to write."_s);
        command.destination = arguments[2];
        optionsFrom = 3;
    }

    command.companyName = schema::defaultCompanyName();
    command.itemKind = schema::defaultItemKind();
    // creates admits the options that init and demo share, and demo admits those that only the
    // demo command reads. Any option not allowed for this command falls to the last branch and is
    // refused, naming the command word.
    const bool creates =
        command.kind == ToolCommand::Kind::Init || command.kind == ToolCommand::Kind::Demo;
    const bool demo = command.kind == ToolCommand::Kind::Demo;

    OptionReader options(arguments, optionsFrom);
    QString name;
    QString value;
    while (options.next(name, value)) {
        if (creates && name == u"--company"_s)
            command.companyName = value;
        else if (creates && name == u"--kind"_s)
            command.itemKind = value;
        else if (demo && name == u"--items"_s)
            command.demo.items = int(count(name, value, MaxItems));
        else if (demo && name == u"--people"_s)
            command.demo.people = int(count(name, value, MaxPeople));
        else if (demo && name == u"--lendings"_s)
            command.demo.lendings = int(count(name, value, MaxLendings));
        else if (demo && name == u"--seed"_s)
            command.demo.seed = seed(value);
        else
            throw UsageError(u"%1 does not take the option %2."_s.arg(arguments.first(), name));
    }

    // These cross-option rules run only after all options are read, so the order of the options
    // does not matter. Lendings above zero need both items and people, while zero lendings with
    // zero items or people pass.
    if (demo && command.demo.lendings > 0 && (command.demo.items == 0 || command.demo.people == 0))
        throw UsageError(u"Lendings need at least one item and one person."_s);
    // The product is taken in 64 bits, because up to a million items times the per-item cap could
    // overflow an int.
    if (demo && qint64(command.demo.lendings) > qint64(command.demo.items) * MaxDemoLendingsPerItem)
        throw UsageError(u"At most %1 lendings per item fit into the demo's two years; give more "
                         u"items or fewer lendings."_s.arg(MaxDemoLendingsPerItem));
    return command;
}

// One text listing every command with its arguments and options. runTool prints it to out for help
// and to err after a usage error.
QString usageText() {
    return u"Usage:\n"
           u"  quillet-db init FILE [--company TEXT] [--kind TEXT]\n"
           u"      Creates a new, empty database file with the settings row.\n"
           u"  quillet-db check FILE\n"
           u"      Tells whether the file opens and holds everything the program needs.\n"
           u"  quillet-db sql FILE STATEMENT\n"
           u"      Runs one select or delete of the program's dialect and prints the result.\n"
           u"  quillet-db upgrade FILE\n"
           u"      Brings a file made by an older tool up to the current schema, in one\n"
           u"      transaction after a backup beside it; a file already up to date is left as is.\n"
           u"  quillet-db backup FILE DEST\n"
           u"      Copies the database into the new file DEST, consistently even while the\n"
           u"      program runs; the copy has the same password.\n"
           u"  quillet-db demo FILE [--items N] [--people N] [--lendings N] [--seed S]\n"
           u"                       [--company TEXT] [--kind TEXT]\n"
           u"      Creates a new database file with demo data (defaults: 200 items,\n"
           u"      50 people, 600 lendings, seed 1).\n"
           u"  quillet-db import JETFILE TARGET\n"
           u"      Takes over a Jet 4.0 (Access) database of the lending desk: every item,\n"
           u"      person, lending and the settings go into the new database TARGET, which\n"
           u"      is then checked; prints what was taken and what was not. JETFILE is only\n"
           u"      read.\n"
           u"The tool never overwrites an existing file.\n"_s;
}

} // namespace tools
