// The event-stream reader and the dispatch of cloud events, without a network: every stream is fed
// whole, one byte per read and split at every point, with LF, CR and CRLF line ends, and must give
// the same callbacks each way.
#include "QtPrinting.h"
#include "core/sync/SyncApiException.h"
#include "core/sync/cloud/ServerSentEventReader.h"
#include "core/sync/cloud/ZovEvents.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace vellis {
namespace {

// Selects the callbacks that callsFor installs: transcribe sets the stage, transcript and chunk
// handlers, structure sets only the token handler, and both get onDone. An event whose handler is
// unset must be dropped without its fields being checked; the two "drops" cases below put wrongly
// typed fields into such events to prove it.
enum class Caller { transcribe, structure };

// Feeds the pieces to one reader with recording handlers; the calls made, then how it ended.
QStringList callsFor(const QList<QByteArray>& pieces, Caller caller) {
    QStringList calls;
    ZovEventHandlers handlers;
    // Joins the four result fields with bars. A done event with an empty object therefore reads
    // "done |prose|none|": no markdown, the default style prose, no stats and no summary.
    handlers.onDone = [&](const CloudProcessingResult& result) {
        calls << QStringLiteral("done %1|%2|%3|%4")
                     .arg(
                         result.altMarkdown, result.altStyle,
                         result.stats ? QString::fromStdString(result.stats->dump()) : QStringLiteral("none"),
                         result.summary);
    };
    if (caller == Caller::transcribe) {
        handlers.onStatus = [&](const QString& stage) { calls << "status " + stage; };
        handlers.onTranscript = [&](const QString& text) { calls << "transcript " + text; };
        handlers.onTranscriptChunk = [&](int index, int total, const QString& text) {
            // The text goes in last, because a later arg() call would also replace a percent
            // marker that came in with the text.
            calls << QStringLiteral("chunk %1/%2 %3").arg(index).arg(total).arg(text);
        };
    } else {
        handlers.onToken = [&](const QString& text) { calls << "token " + text; };
    }
    // The dispatcher's return value goes back to the reader, so the handling of an event can
    // decide whether the stream is read on.
    ServerSentEventReader reader(
        [&](const ServerSentEventReader::Event& event) { return dispatchZovEvent(event, handlers); });
    try {
        for (const QByteArray& piece : pieces) {
            // A false result means that nothing more is wanted, as after done. The first case ends
            // in bytes that are not UTF-8 and still expects success, so what follows done must not
            // be decoded, whether it comes in the same piece or in a later one.
            if (!reader.feed(piece)) break;
        }
        // Only the end of the stream can show that a character was cut off: after the bytes e2 82
        // a third byte might still come, so feed has to wait and finish has to fail. An event
        // still lacking its empty line is no failure and is dropped. This also runs after an early
        // break and must then add nothing.
        reader.finish();
        calls << QStringLiteral("end");
    } catch (const SyncApiException& error) {
        // An error event ends up here with status 502 and its own text, or with "processing
        // failed" when it brings none.
        calls << QStringLiteral("failed %1 %2").arg(error.statusCode()).arg(error.error());
    } catch (const VellisError& error) {
        // These failures are told apart by type name: SyncApiFormatError for bytes that are not
        // UTF-8, SyncApiTypeError for a field of the wrong type.
        calls << QStringLiteral("failed ") + error.typeName();
    }
    return calls;
}

// Works on its own copy, since replace changes the array in place and the caller needs the "\n"
// form again for the next line end. Line feeds put in by "\r\n" are not replaced a second time.
QByteArray withLineEnds(QByteArray stream, const QByteArray& lineEnd) {
    return stream.replace("\n", lineEnd);
}

// One stream with the calls it must give, in order. The last entry is "end" or a "failed" line, so
// a row also fixes how the stream finishes.
struct StreamCase {
    const char* name;
    Caller caller;
    QByteArray stream;  // lines end in "\n" here; each case also runs with "\r" and "\r\n"
    QStringList calls;
};

// Spaces in the expected calls matter. In "token  kept space" the first space comes from the
// recorder and the second from the JSON text, which must not be trimmed, although the white space
// before the object is. In "chunk 0/0 " the index and total are defaults and the text is empty.
// The blank data lines case works because the extra line feeds fall between JSON tokens, where
// they are only white space.
const QList<StreamCase> streamCases() {
    return {
        {"two tokens then done, nothing read after done",
         Caller::structure,
         "event: token\ndata: {\"text\":\"Hel\"}\n\n"
         "event: token\ndata: {\"text\":\"lo\"}\n\n"
         "event: done\ndata: {}\n\n"
         "event: token\ndata: {\"text\":\"late\"}\n\n"
         "\xff\xfe",
         {"token Hel", "token lo", "done |prose|none|", "end"}},
        {"an object split over two data lines is joined",
         Caller::structure,
         "event: token\ndata: {\"text\":\ndata:   \"joined\"}\n\n",
         {"token joined", "end"}},
        {"data before the event line belongs to that event",
         Caller::structure,
         "data: {\"text\":\"early\"}\nevent: token\n\n",
         {"token early", "end"}},
        {"data without an event name is dropped",
         Caller::structure,
         "data: {\"text\":\"lost\"}\n\nevent: token\ndata: {\"text\":\"kept\"}\n\n",
         {"token kept", "end"}},
        {"an event without its empty line is dropped at the end",
         Caller::structure,
         "event: token\ndata: {\"text\":\"a\"}\n\nevent: token\ndata: {\"text\":\"b\"}\n",
         {"token a", "end"}},
        {"a stream that never sends done completes without it",
         Caller::transcribe,
         "event: transcript\ndata: {\"text\":\"all of it\"}\n\n",
         {"transcript all of it", "end"}},
        {"an error event without text",
         Caller::structure,
         "event: token\ndata: {\"text\":\"a\"}\n\nevent: error\ndata: {}\n\n"
         "event: token\ndata: {\"text\":\"b\"}\n\n",
         {"token a", "failed 502 processing failed"}},
        {"an error event with its text",
         Caller::transcribe,
         "event: error\ndata: {\"error\":\"model overloaded\"}\n\n",
         {"failed 502 model overloaded"}},
        {"unknown names, data that is no object and broken JSON are ignored",
         Caller::structure,
         "event: progress\ndata: {\"text\":\"x\"}\n\nevent: token\ndata: [1]\n\nevent: token\ndata: "
         "{\"text\"\n\n"
         "event: token\ndata: \"text\"\n\nevent: token\ndata: {\"text\":\"ok\"}\n\n",
         {"token ok", "end"}},
        {"comments and other fields are ignored",
         Caller::structure,
         ": keep-alive\nid: 7\nretry: 100\nevent: token\ndata: {\"text\":\"c\"}\n\n",
         {"token c", "end"}},
        {"prefixes are matched case-sensitively",
         Caller::structure,
         "Event: token\ndata: {\"text\":\"no\"}\n\nevent: token\nDATA: {\"text\":\"no\"}\n\n",
         {"end"}},
        {"all leading white space of data goes, the name is trimmed, a later name wins",
         Caller::structure,
         "event: status\nevent: \t token \ndata:\t  {\"text\":\" kept space\"}\n\n",
         {"token  kept space", "end"}},
        {"a blank data line adds only the separating line feed",
         Caller::structure,
         "event: token\ndata:\ndata: {\"text\":\ndata:\ndata: \"x\"}\n\n",
         {"token x", "end"}},
        {"characters of several bytes survive any split",
         Caller::transcribe,
         "event: transcript\ndata: {\"text\":\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"}\n\n",
         {QString::fromUtf8("transcript caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"), "end"}},
        {"invalid UTF-8 fails the request after the events before it",
         Caller::structure,
         "event: token\ndata: {\"text\":\"a\"}\n\nevent: token\ndata: {\"text\":\"\xc3\x28\"}\n\n",
         {"token a", "failed SyncApiFormatError"}},
        {"an encoded surrogate is not UTF-8",
         Caller::structure,
         "event: token\ndata: {\"text\":\"\xed\xa0\x80\"}\n\n",
         {"failed SyncApiFormatError"}},
        {"an overlong encoding is not UTF-8",
         Caller::structure,
         "event: token\ndata: {\"text\":\"\xc0\xaf\"}\n\n",
         {"failed SyncApiFormatError"}},
        {"a character cut off at the end of the stream is not UTF-8",
         Caller::structure,
         "event: token\ndata: {\"text\":\"a\"}\n\n\xe2\x82",
         {"token a", "failed SyncApiFormatError"}},
        {"a text field of the wrong type fails",
         Caller::structure,
         "event: token\ndata: {\"text\":5}\n\n",
         {"failed SyncApiTypeError"}},
        {"a chunk index that is not a whole number fails",
         Caller::transcribe,
         "event: transcript.chunk\ndata: {\"index\":1.5,\"total\":2,\"text\":\"x\"}\n\n",
         {"failed SyncApiTypeError"}},
        {"transcription events: chunks with defaults, stages, tokens dropped",
         Caller::transcribe,
         "event: status\ndata: {\"stage\":\"transcribing\"}\n\n"
         "event: transcript.chunk\ndata: {\"index\":1,\"total\":3,\"text\":\"one\"}\n\n"
         "event: transcript.chunk\ndata: {\"text\":null}\n\n"
         "event: token\ndata: {\"text\":7}\n\n"
         "event: status\ndata: {}\n\n"
         "event: transcript\ndata: {\"text\":null}\n\n",
         {"status transcribing", "chunk 1/3 one", "chunk 0/0 ", "status ", "transcript ", "end"}},
        {"structuring drops transcripts, chunks and stages unread",
         Caller::structure,
         "event: transcript\ndata: {\"text\":5}\n\nevent: transcript.chunk\ndata: {\"index\":\"x\"}\n\n"
         "event: status\ndata: {\"stage\":1}\n\nevent: token\ndata: {}\n\n",
         {"token ", "end"}},
        {"done carries its fields, null reading as absent",
         Caller::structure,
         "event: done\ndata: {\"altMarkdown\":\"# Alt\",\"altStyle\":null,\"stats\":{\"audioSeconds\":3},"
         "\"summary\":\"- one\",\"extra\":1}\n\n",
         {"done # Alt|prose|{\"audioSeconds\":3}|- one", "end"}},
        {"done with stats that are no object fails",
         Caller::structure,
         "event: done\ndata: {\"stats\":[1]}\n\n",
         {"failed SyncApiTypeError"}},
    };
}

TEST(ZovEventStream, EveryWayOfFeedingAStreamGivesTheSameCallbacks) {
    for (const StreamCase& c : streamCases()) {
        for (const QByteArray& lineEnd : {QByteArray("\n"), QByteArray("\r"), QByteArray("\r\n")}) {
            const QByteArray stream = withLineEnds(c.stream, lineEnd);
            const std::string label = std::string(c.name) + " with " +
                                      (lineEnd == "\n"   ? "LF"
                                       : lineEnd == "\r" ? "CR"
                                                         : "CRLF");

            EXPECT_EQ(callsFor({stream}, c.caller), c.calls) << label << ", fed whole";

            QList<QByteArray> bytes;
            for (char byte : stream) bytes.append(QByteArray(1, byte));
            EXPECT_EQ(callsFor(bytes, c.caller), c.calls) << label << ", one byte per read";

            // Runs from 1 to size - 1, so neither piece is empty and every inner position is cut
            // once. That includes cuts between CR and LF, inside a character of several bytes and
            // inside a field name.
            for (qsizetype split = 1; split < stream.size(); ++split) {
                const QStringList calls = callsFor({stream.left(split), stream.mid(split)}, c.caller);
                // Compared by hand, not with EXPECT_EQ, so that the first bad split is reported
                // and the rest are skipped; otherwise one fault could print a message for nearly
                // every byte of the stream.
                if (calls != c.calls) {
                    ADD_FAILURE() << label << ", split at " << split << ": " << calls.join(" / ");
                    break;
                }
            }
        }
    }
}

// The reader has to remember between feed calls that the last byte was a CR. The LF that starts
// the third piece completes the break after the data line, the CR behind it is the empty line that
// releases the event, and the final LF belongs to that same break.
TEST(ZovEventStream, ACrEndingOnePieceAndAnLfStartingTheNextAreOneBreak) {
    // Were they two breaks, the empty line between would end the event before its data.
    EXPECT_EQ(callsFor({"event: token\r", "\ndata: {\"text\":\"one\"}\r", "\n\r", "\n"}, Caller::structure),
              (QStringList{"token one", "end"}));
}

TEST(ZovEventStream, AnEventIsHandedOverAsSoonAsItsEmptyLineArrives) {
    QStringList tokens;
    ZovEventHandlers handlers;
    handlers.onToken = [&](const QString& text) { tokens << text; };
    ServerSentEventReader reader(
        [&](const ServerSentEventReader::Event& event) { return dispatchZovEvent(event, handlers); });
    // This piece ends the data line but brings no empty line, so the event is complete in content
    // and still has to be held back.
    reader.feed("event: token\ndata: {\"text\":\"first\"}\n");
    EXPECT_TRUE(tokens.isEmpty());
    // The leading line feed is the empty line that releases "first". The second event has neither
    // a line end nor an empty line, so it stays in the reader, and finish is not called here.
    reader.feed("\nevent: token\ndata: {\"text\":\"second\"}");
    EXPECT_EQ(tokens, QStringList{"first"});
}

}  // namespace
}  // namespace vellis
