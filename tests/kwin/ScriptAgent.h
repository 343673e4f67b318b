#pragma once

// The agent's side of the conversation with Kivrel's KWin script, played by the test:
// the object org.kivrel.KWinScript1 at /org/kivrel/KWinScript, served from the
// interface file itself. Its introspection is the file's interface, and a call whose
// arguments differ from the file's is refused and counted, so the script and the file
// cannot drift apart unnoticed. Generations, held polls and sequences as the file says.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTimer>
#include <QXmlStreamReader>
#include <map>
#include <optional>
#include <vector>

namespace kivrel::test {

/// One command as Poll answers it.
struct ScriptCommand {
    int sequence = 0;
    QString name, arguments;
};

inline QDBusArgument& operator<<(QDBusArgument& out, const ScriptCommand& c) {
    out.beginStructure();
    out << c.sequence << c.name << c.arguments;
    out.endStructure();
    return out;
}
inline const QDBusArgument& operator>>(const QDBusArgument& in, ScriptCommand& c) {
    in.beginStructure();
    in >> c.sequence >> c.name >> c.arguments;
    in.endStructure();
    return in;
}

}  // namespace kivrel::test

Q_DECLARE_METATYPE(kivrel::test::ScriptCommand)

namespace kivrel::test {

class ScriptAgent : public QDBusVirtualObject {
public:
    static constexpr char kService[] = "org.kivrel.KWinScript";
    static constexpr char kPath[] = "/org/kivrel/KWinScript";
    static constexpr char kInterface[] = "org.kivrel.KWinScript1";
    static constexpr int kVersion = 1;
    /// How long a poll is held without a command (the file's 10 s).
    static constexpr int kHoldMs = 10000;

    struct Hello {
        int version = 0;
        QString api;
        int generation = 0;
    };

    /// Reads the interface file: its text for introspection, each method's arguments.
    explicit ScriptAgent(const QString& interfaceFile, int firstGeneration) {
        qDBusRegisterMetaType<ScriptCommand>();
        qDBusRegisterMetaType<QList<ScriptCommand>>();
        nextGeneration_ = firstGeneration;
        QFile file(interfaceFile);
        file.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(file.readAll());
        const qsizetype begin = text.indexOf("<interface");
        const qsizetype end = text.indexOf("</interface>");
        if (begin >= 0 && end > begin) introspection_ = text.mid(begin, end + 12 - begin);
        QXmlStreamReader xml(text);
        QString method;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            if (xml.name() == u"method") {
                method = xml.attributes().value("name").toString();
                signatures_[method];
            } else if (xml.name() == u"arg" && xml.attributes().value("direction") == u"in") {
                signatures_[method] += xml.attributes().value("type").toString();
            }
        }
        holdTimer_.setSingleShot(true);
        QObject::connect(&holdTimer_, &QTimer::timeout, [this] { replyToHeld({}); });
    }

    /// The methods the interface file names, with their in-signatures.
    const std::map<QString, QString>& signatures() const { return signatures_; }

    QString introspect(const QString&) const override { return introspection_; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& connection) override {
        connection_ = connection.name();
        if (m.interface() == "org.freedesktop.DBus.Properties" && m.member() == "Get") {
            connection.send(m.createReply(
                QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint(kVersion))))));
            return true;
        }
        if (m.interface() != kInterface) return false;
        const auto expected = signatures_.find(m.member());
        if (expected == signatures_.end() || expected->second != m.signature()) {
            refused.push_back(m.member() + "(" + m.signature() + ")");
            connection.send(m.createErrorReply(
                QDBusError::InvalidSignature,
                "expected " + m.member() + "(" +
                    (expected == signatures_.end() ? "?" : expected->second) + ")"));
            return true;
        }
        const QList<QVariant> a = m.arguments();
        const QString member = m.member();
        if (member == "Hello") {
            Hello hello{a.at(0).toInt(), a.at(1).toString(), 0};
            if (hello.version == kVersion) {
                hello.generation = nextGeneration_++;
                generation_ = hello.generation;
                acknowledged_ = 0;
                nextSequence_ = 1;
                pending_.clear();
                // A poll held for the script before this one is stale now.
                if (held_) {
                    ++stoppedAtHello;
                    replyToHeld({{0, "Stop", ""}});
                }
            }
            hellos.push_back(hello);
            connection.send(m.createReply(hello.generation));
            return true;
        }
        if (member == "Poll") {
            poll(m, a.at(0).toInt(), a.at(1).toInt());
            return true;
        }
        connection.send(m.createReply());
        if (a.at(0).toInt() != generation_) {
            ++staleCalls;
            return true;
        }
        if (member == "Answer")
            answers[a.at(1).toInt()] = a.at(2).toString();
        else if (member == "ChordPressed")
            chords.push_back(a.at(1).toString());
        else if (member == "WindowsChanged")
            ++windowsChanged;
        else if (member == "ScreensChanged")
            ++screensChanged;
        return true;
    }

    /// Queues a command for the current script; its sequence.
    int send(const QString& name, const QString& arguments = {}) {
        const int sequence = nextSequence_++;
        pending_.push_back({sequence, name, arguments});
        if (held_) replyToHeld(pending_);
        return sequence;
    }

    int generation() const { return generation_; }

    std::vector<Hello> hellos;
    std::map<int, QString> answers;
    std::vector<QString> chords;
    std::vector<QString> refused;
    int windowsChanged = 0, screensChanged = 0;
    /// Calls of an earlier generation than the current one (polls included).
    int staleCalls = 0;
    /// Polls of an earlier script still held when a new script said Hello.
    int stoppedAtHello = 0;

private:
    void poll(const QDBusMessage& m, int generation, int acknowledged) {
        QDBusConnection connection(connection_);
        if (generation != generation_) {
            ++staleCalls;
            connection.send(
                m.createReply(QVariant::fromValue(QList<ScriptCommand>{{0, "Stop", ""}})));
            return;
        }
        // One poll held at a time: an earlier one goes back empty.
        if (held_) replyToHeld({});
        acknowledged_ = acknowledged;
        pending_.removeIf([&](const ScriptCommand& c) { return c.sequence <= acknowledged_; });
        m.setDelayedReply(true);
        held_ = m;
        if (!pending_.empty())
            replyToHeld(pending_);
        else
            holdTimer_.start(kHoldMs);
    }

    void replyToHeld(const QList<ScriptCommand>& commands) {
        if (!held_) return;
        holdTimer_.stop();
        QDBusConnection(connection_).send(held_->createReply(QVariant::fromValue(commands)));
        held_.reset();
    }

    QString introspection_;
    std::map<QString, QString> signatures_;
    QString connection_;
    int nextGeneration_ = 1, generation_ = 0, acknowledged_ = 0, nextSequence_ = 1;
    QList<ScriptCommand> pending_;
    std::optional<QDBusMessage> held_;
    QTimer holdTimer_;
};

}  // namespace kivrel::test
