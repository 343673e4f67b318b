/*
 * Runs one settings command against the store and turns its outcome into an exit code. run picks a
 * handler by the first word, and the handler checks its arguments before it asks the store for
 * anything. Results go to out_ and complaints to err_, so a script can read the output without
 * filtering it. Reads and key changes pass through sync, which reports a store failure as an exit
 * code, while values to be written are first built by ValueParser.
 */
#include "apps/defaults/DefaultsTool.h"

#include "apps/defaults/ValueParser.h"
#include "base/ValueFormatter.h"

namespace kivrel {

// The value types listed here are the ones ValueParser::parseWords matches, so the two must change
// together; the parser also takes the longer spellings -boolean, -integer and -dictionary.
const char DefaultsTool::kUsageText[] =
    "usage: kivrel-defaults COMMAND\n"
    "\n"
    "Reads and writes Kivrel's settings, kept as property lists in $XDG_CONFIG_HOME/kivrel.\n"
    "\n"
    "commands:\n"
    "  read                       every domain with its settings\n"
    "  read DOMAIN                the settings of a domain\n"
    "  read DOMAIN KEY            one setting\n"
    "  write DOMAIN KEY VALUE     sets a setting; VALUE is a plain string or one of\n"
    "                               -bool true|false   -int N   -float X   -string S\n"
    "                               -data HEX   -date ISO8601 (2026-12-16T08:30:00Z)\n"
    "                               -dict KEY VALUE ...   -array VALUE ...\n"
    "  delete DOMAIN              deletes a whole domain\n"
    "  delete DOMAIN KEY          deletes one setting\n"
    "  domains                    the names of the domains\n"
    "  --help                     this text\n"
    "\n"
    "example: kivrel-defaults write org.kivrel.Kivrel moveUpHotKey -dict keycode 12\n";

// The store and both streams are held by reference, so they must outlive the tool.
DefaultsTool::DefaultsTool(FilePreferences& store, std::ostream& out, std::ostream& err)
    : store_(store), out_(out), err_(err) {}

int DefaultsTool::run(const std::vector<std::string>& args) {
    if (args.empty()) return usageError("a command is missing");
    const std::string& command = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        out_ << kUsageText;
        return kOk;
    }
    if (command == "read") return read(rest);
    if (command == "write") return write(rest);
    if (command == "delete") return remove(rest);
    if (command == "domains") return domains(rest);
    return usageError("unknown command \"" + command + "\"");
}

// Always answers kUsage, so a handler can return the call directly. The text goes to err_ here,
// whereas help that was asked for goes to out_ with exit code 0.
int DefaultsTool::usageError(const std::string& message) {
    err_ << "kivrel-defaults: " << message << "\n" << kUsageText;
    return kUsage;
}

bool DefaultsTool::checkDomainName(const std::string& domain) {
    if (FilePreferences::isValidDomainName(domain)) return true;
    err_ << "kivrel-defaults: \"" << domain
         << "\" is not a domain name (letters, digits, '.', '_' and '-', not starting with '.')\n";
    return false;
}

// Prints the store's own message on failure and answers kFailure, which callers pass on unchanged
// as the exit code.
int DefaultsTool::sync(const std::string& domain) {
    Status status = store_.synchronize(domain);
    if (status) return kOk;
    err_ << "kivrel-defaults: " << status.message() << "\n";
    return kFailure;
}

int DefaultsTool::read(const std::vector<std::string>& args) {
    if (args.size() > 2) return usageError("read takes at most a domain and a key");
    if (args.empty()) {
        // The first domain that fails to synchronize ends the listing; the domains before it have
        // been printed by then.
        for (const std::string& domain : store_.domainNames()) {
            if (int rc = sync(domain); rc != kOk) return rc;
            out_ << domain << " = "
                 << ValueFormatter::format(Value::dictionary(store_.copyDomain(domain)), 0) << "\n";
        }
        return kOk;
    }
    const std::string& domain = args[0];
    if (!checkDomainName(domain)) return kUsage;
    // An unknown domain is answered with kNotFound, which a script can tell from a misspelt
    // command (kUsage) or a store failure (kFailure).
    if (!store_.domainExists(domain)) {
        err_ << "kivrel-defaults: the domain " << domain << " does not exist\n";
        return kNotFound;
    }
    if (int rc = sync(domain); rc != kOk) return rc;
    if (args.size() == 1) {
        out_ << ValueFormatter::format(Value::dictionary(store_.copyDomain(domain))) << "\n";
        return kOk;
    }
    std::optional<Value> value = store_.copyValue(args[1], domain);
    if (!value) {
        err_ << "kivrel-defaults: the domain " << domain << " has no key \"" << args[1] << "\"\n";
        return kNotFound;
    }
    out_ << ValueFormatter::format(*value) << "\n";
    return kOk;
}

int DefaultsTool::write(const std::vector<std::string>& args) {
    if (args.size() < 3) return usageError("write expects DOMAIN KEY VALUE");
    const std::string& domain = args[0];
    if (!checkDomainName(domain)) return kUsage;
    // Everything after the key belongs to the value: "write D K -dict keycode 12" hands the parser
    // the three words -dict, keycode and 12. Parsing comes before setValue, so a rejected value
    // leaves the store unchanged. Unlike read and delete, write does not require the domain to
    // exist.
    ValueParser::Result parsed = ValueParser::parse({args.begin() + 2, args.end()});
    if (!parsed.value) return usageError(parsed.error);
    store_.setValue(args[1], parsed.value, domain);
    return sync(domain);
}

int DefaultsTool::remove(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) return usageError("delete expects DOMAIN [KEY]");
    const std::string& domain = args[0];
    if (!checkDomainName(domain)) return kUsage;
    if (!store_.domainExists(domain)) {
        err_ << "kivrel-defaults: the domain " << domain << " does not exist\n";
        return kNotFound;
    }
    if (args.size() == 1) {
        Status status = store_.removeDomain(domain);
        if (status) return kOk;
        err_ << "kivrel-defaults: " << status.message() << "\n";
        return kFailure;
    }
    // Synchronizes before looking for the key, so that a missing one gives kNotFound instead of
    // passing for a deletion, and again after removing it, so that the exit code covers the change
    // itself.
    if (int rc = sync(domain); rc != kOk) return rc;
    if (!store_.copyValue(args[1], domain)) {
        err_ << "kivrel-defaults: the domain " << domain << " has no key \"" << args[1] << "\"\n";
        return kNotFound;
    }
    store_.removeValue(args[1], domain);
    return sync(domain);
}

int DefaultsTool::domains(const std::vector<std::string>& args) {
    if (!args.empty()) return usageError("domains takes no arguments");
    std::vector<std::string> names = store_.domainNames();
    for (size_t i = 0; i < names.size(); ++i) out_ << (i ? ", " : "") << names[i];
    out_ << "\n";
    return kOk;
}

}  // namespace kivrel
