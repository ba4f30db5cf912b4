// Requests for documents and the connections that answer them with a
// stream. The program's one connection reads documents and images stored as
// resources in its own executable, addressed by "res:" URLs (Windows only:
// a native build's executable carries no resources).
#pragma once

#include <memory>

#include "frame/Classes.h"
#include "html/input/URLSubs.h"

enum ThtUrlDocStatus { ucsInitial, ucsInProgress, ucsLoaded, ucsError };

// One request and, once loaded, its document's bytes.
class ThtUrlDoc : public TObject {
public:
    const String& Url() const { return FUrl; }
    void SetUrl(const String& Value) { FUrl = Value; }
    // The URL after a redirection; setting it empty sets it to Url.
    const String& NewUrl() const { return FNewUrl; }
    void SetNewUrl(const String& Value) { FNewUrl = Value.empty() ? FUrl : Value; }
    const String& Referer() const { return FReferer; }
    void SetReferer(const String& Value) { FReferer = Value; }
    const String& Query() const { return FQuery; }
    void SetQuery(const String& Value) { FQuery = Value; }
    const String& QueryEncType() const { return FQueryEncType; }
    void SetQueryEncType(const String& Value) { FQueryEncType = Value; }
    bool PostIt() const { return FPostIt; }
    void SetPostIt(bool Value) { FPostIt = Value; }
    ThtUrlDocStatus Status() const { return FStatus; }
    void SetStatus(ThtUrlDocStatus Value) { FStatus = Value; }
    ThtDocType DocType() const { return FDocType; }
    void SetDocType(ThtDocType Value) { FDocType = Value; }

    // The document's stream, owned; an empty memory stream is made for a
    // document that has none yet.
    TStream* Stream();
    // Takes Value (nil allowed) in place of the stream, which is freed.
    void SetStream(TStream* Value);
    // 0 while there is no stream (none is made for the question).
    int64_t StreamSize() const { return FStream ? FStream->Size() : 0; }

private:
    String FUrl;
    String FNewUrl;
    String FReferer;
    String FQuery;
    String FQueryEncType;
    std::unique_ptr<TStream> FStream;
    bool FPostIt = false;
    ThtUrlDocStatus FStatus = ucsInitial;
    ThtDocType FDocType = HTMLType;
};

// Turns requests into streams; each kind of connection reads its own source.
class ThtConnection : public TObject {
public:
    // Fills Doc's stream.
    virtual void LoadDoc(ThtUrlDoc* Doc) = 0;
    // A new request, owned by the caller.
    virtual ThtUrlDoc* CreateUrlDoc(bool PostIt, const String& URL, const String& Query, const String& QueryEncType,
                                    const String& Referer);
    virtual void Abort() { FAborted = true; }
    virtual String ReasonPhrase() { return FReasonPhrase; }

    // True while Connection has a document in progress; Connection may be nil.
    static bool IsProcessing(const ThtConnection* Connection);
    bool Processing() const { return IsProcessing(this); }

    ThtUrlDoc* Doc() const { return FDoc; }
    int32_t SessionId() const { return FSessionId; }
    bool Aborted() const { return FAborted; }
    void SetAborted(bool Value) { FAborted = Value; }
    const String& Realm() const { return FRealm; }
    void SetRealm(const String& Value) { FRealm = Value; }
    const String& Password() const { return FPassword; }
    void SetPassword(const String& Value) { FPassword = Value; }
    const String& Username() const { return FUsername; }
    void SetUsername(const String& Value) { FUsername = Value; }
    bool BasicAuthentication() const { return FBasicAuthentication; }
    void SetBasicAuthentication(bool Value) { FBasicAuthentication = Value; }
    int64_t ReceivedSize() const { return FReceivedSize; }
    void SetReceivedSize(int64_t Value) { FReceivedSize = Value; }
    int64_t ExpectedSize() const { return FExpectedSize; }
    void SetExpectedSize(int64_t Value) { FExpectedSize = Value; }

    TNotifyEvent OnDocBegin;
    TNotifyEvent OnDocData;
    TNotifyEvent OnDocEnd;

protected:
    ThtUrlDoc* FDoc = nullptr;  // the document being processed, not owned
    int32_t FSessionId = 0;
    bool FAborted = false;
    String FRealm;
    String FPassword;
    String FUsername;
    bool FBasicAuthentication = false;
    String FReasonPhrase;
    int64_t FReceivedSize = 0;
    int64_t FExpectedSize = 0;
};

// How a file or resource with the extension Extension (without its dot, any
// case) is read: HTML, XHTML, image, text, or OtherType.
ThtDocType DocTypeOfExtension(const String& Extension);

// The resource name a "res:" URL addresses: the URL without its query and
// without "res://" and one "/" after it.
String ResourceNameOfUrl(const String& URL);

#ifdef _WIN32
// Documents and images among the resources of the program's executable.
class ThtResourceConnection : public ThtConnection {
public:
    // The resource ResourceName as a stream owned by the caller (a
    // TResourceStream), or nil when Instance (an HMODULE) has none. Documents
    // are of type "HTML" or "TEXT", images of their extension's type ("PNG");
    // a name with its extension is also found without it ("about.html" as
    // "about").
    static TStream* CreateResourceStream(void* Instance, const String& ResourceName, ThtDocType DocType);

    // Doc's URL ("res:///news.htm?x=1") loaded from the program's resources;
    // Doc is left without a stream when there is no such resource.
    void LoadDoc(ThtUrlDoc* Doc) override;
};
#endif
