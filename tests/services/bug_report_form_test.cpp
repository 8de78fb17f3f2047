/*
 * Tests the code that finds the form named "xform" in a fetched HTML page, fills its four report
 * fields and returns a FormSubmission, and the encoder that turns a submission into a FormRequest.
 * Most pages are made from one template form by replacing bytes in it. Each one goes through
 * fill_report_form with a fixed page address, and the test checks either the fields, method and
 * resolved action, or the exact refusal message. The encoding test builds a FormSubmission by hand
 * and passes a fixed boundary, so even multipart bodies can be compared byte for byte.
 */
#include "services/network/bug_report_form.h"

#include <gtest/gtest.h>

using namespace services;

namespace {

const QUrl page_url(QStringLiteral("https://127.0.0.1:8443/bugreport.html"));
// The values that go into xpackage, xname, xemail and xmessage. The message holds a CR LF so the
// tests can see that line breaks are carried through unchanged.
const ReportFields report{QStringLiteral("Z80 Corvantis"), QStringLiteral("Ana"),
                          QStringLiteral("ana@example.org"),
                          QStringLiteral("It stops.\r\nAt once.")};

// Wraps a form fragment in a small document, so the form never starts the page and other elements
// can be put before it.
QByteArray page_with(const QByteArray& form)
{
    return "<html><head><title>Bug report</title></head><body>\n<h1>Report a bug</h1>\n" + form
           + "\n</body></html>\n";
}

// The four fields, a hidden token the server expects back, and controls a
// submission leaves out: an unchecked box, a disabled field and the buttons.
const QByteArray full_form =
    "<form name=\"xform\" action=\"/submit.php\" method=\"post\">\n"
    "<input type=\"hidden\" name=\"token\" value=\"t0k\">\n"
    "<input type=\"text\" name=\"xpackage\" value=\"old\">\n"
    "<input name=\"xname\">\n"
    "<input type=\"email\" name=\"xemail\">\n"
    "<textarea name=\"xmessage\" rows=\"9\">old text</textarea>\n"
    "<input type=\"checkbox\" name=\"copy\" value=\"yes\">\n"
    "<input type=\"checkbox\" name=\"notify\" checked>\n"
    "<select name=\"kind\"><option value=\"crash\">Crash<option>Wrong result</select>\n"
    "<input type=\"text\" name=\"old\" value=\"x\" disabled>\n"
    "<input type=\"submit\" name=\"go\" value=\"Send\"><button name=\"b\">B</button>\n"
    "</form>";

using Fields = std::vector<std::pair<std::string, std::string>>;

// Flattens the fields into std::string pairs in their order, so gtest can compare them with a
// literal list and print both sides on failure.
Fields fields_of(const FormSubmission& s)
{
    Fields out;
    for (const FormField& f : s.fields)
        out.emplace_back(f.name.toStdString(), f.value.toStdString());
    return out;
}

}   // namespace

TEST(ReportForm, FoundByNameOrIdWithItsFieldsSet)
{
    // Fields are listed in document order. The hidden token keeps its value, and the four report
    // fields take the report's values in place of their old ones. The checked box without a value
    // is sent as "on" and the select sends its first option. The unchecked box, the disabled field
    // and both buttons are absent.
    const Fields expected = {{"token", "t0k"},
                             {"xpackage", "Z80 Corvantis"},
                             {"xname", "Ana"},
                             {"xemail", "ana@example.org"},
                             {"xmessage", "It stops.\r\nAt once."},
                             {"notify", "on"},
                             {"kind", "crash"}};
    // The same form, found through its id attribute rather than its name.
    QByteArray by_id = full_form;
    by_id.replace("<form name=\"xform\"", "<form id=\"xform\"");
    // A field found by its id is sent under its own name.
    QByteArray field_by_id = full_form;
    field_by_id.replace("<input name=\"xname\">", "<input id=\"xname\" name=\"xname\">");
    const struct {
        const char* name;
        QByteArray page;
    } cases[] = {
        {"by name", page_with(full_form)},
        {"by id", page_with(by_id)},
        {"field by id", page_with(field_by_id)},
        // Another element of that name comes first; the form is still found.
        {"after a div of the same name", page_with("<div id=\"xform\"></div>" + full_form)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty third argument means no charset was given with the page.
        const auto r = fill_report_form(c.page, page_url, {}, report);
        ASSERT_TRUE(r) << r.message;
        EXPECT_EQ(fields_of(*r.value), expected);
        EXPECT_EQ(r.value->method, "POST");
        // The relative action "/submit.php" resolved against page_url.
        EXPECT_EQ(r.value->action.toString().toStdString(), "https://127.0.0.1:8443/submit.php");
    }
}

TEST(ReportForm, MissingFormOrFieldIsRefusedNamingIt)
{
    // Each page below breaks the template in one way: a field is removed, loses its name, or turns
    // into a submit button.
    QByteArray no_message = full_form;
    no_message.replace("<textarea name=\"xmessage\" rows=\"9\">old text</textarea>", "");
    QByteArray nameless_field = full_form;
    nameless_field.replace("<input name=\"xname\">", "<input id=\"xname\">");
    QByteArray button_field = full_form;
    button_field.replace("<input type=\"email\" name=\"xemail\">",
                         "<input type=\"submit\" name=\"xemail\">");
    const struct {
        const char* name;
        QByteArray page;
        const char* message;
    } cases[] = {
        {"no form", page_with("<p>Closed for now.</p>"), "The page has no form \"xform\"."},
        {"not a form", page_with("<div name=\"xform\"><input name=\"xname\"></div>"),
         "The page has no form \"xform\"."},
        {"another form", page_with(QByteArray(full_form).replace("xform", "yform")),
         "The page has no form \"xform\"."},
        {"no message field", page_with(no_message),
         "The form \"xform\" has no field \"xmessage\"."},
        // Without a name the field would not be sent at all.
        {"field without a name", page_with(nameless_field),
         "The form \"xform\" has no field \"xname\"."},
        {"field is a button", page_with(button_field),
         "The form \"xform\" has no field \"xemail\"."},
        {"field outside the form",
         page_with(no_message + "<textarea name=\"xmessage\"></textarea>"),
         "The form \"xform\" has no field \"xmessage\"."},
        {"empty page", QByteArray(), "The page holds no document."},
    };
    // Every case must be refused. The message names the form or field that could not be used, and
    // an empty page is reported as holding no document.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = fill_report_form(c.page, page_url, {}, report);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, c.message);
    }
}

TEST(ReportForm, GoesOnlyOverHttpsToThePagesOwnHost)
{
    // A non-empty goes_to is the address expected after resolving the action against page_url. The
    // fragment is dropped, and an empty action means the page itself. A scheme-relative address,
    // plain http, another host, another port and a missing port (which implies 443) are all
    // refused.
    const struct {
        const char* action;
        const char* goes_to;   // empty: refused
    } cases[] = {
        {"/submit.php", "https://127.0.0.1:8443/submit.php"},
        {"submit.php?x=1#top", "https://127.0.0.1:8443/submit.php?x=1"},
        {"", "https://127.0.0.1:8443/bugreport.html"},
        {"https://127.0.0.1:8443/send", "https://127.0.0.1:8443/send"},
        {"https://elsewhere.invalid/send", ""},
        {"//elsewhere.invalid/send", ""},
        {"http://127.0.0.1:8443/send", ""},
        {"https://127.0.0.1:9443/send", ""},
        {"https://127.0.0.1/send", ""},
        {"javascript:submit()", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        QByteArray form = full_form;
        form.replace("action=\"/submit.php\"", QByteArray("action=\"") + c.action + "\"");
        const auto r = fill_report_form(page_with(form), page_url, {}, report);
        // An empty goes_to marks a case that must be refused.
        if (*c.goes_to == '\0') {
            EXPECT_FALSE(r);
            // Only part of the message is matched: it must name the page's host and HTTPS.
            EXPECT_NE(r.message.find("not to 127.0.0.1 over HTTPS"), std::string::npos)
                << r.message;
        } else {
            ASSERT_TRUE(r) << r.message;
            EXPECT_EQ(r.value->action.toString().toStdString(), c.goes_to);
        }
    }
    // A base address elsewhere moves a relative action with it.
    const auto moved = fill_report_form(
        page_with("<base href=\"https://elsewhere.invalid/\">" + full_form), page_url, {}, report);
    // The relative action now resolves against the base, on another host, so it is refused like an
    // absolute one.
    EXPECT_FALSE(moved);
}

TEST(ReportForm, ReadsThePageInTheCharsetItWasSentWith)
{
    // The hidden value holds a single Latin-1 byte, which is not valid UTF-8. It reads as U+00E9
    // only when the page is decoded with the charset given below.
    const QByteArray latin1_page = page_with(
        "<form name=\"xform\"><input type=\"hidden\" name=\"who\" value=\"Jos\xe9\">"
        "<input name=\"xpackage\"><input name=\"xname\"><input name=\"xemail\">"
        "<textarea name=\"xmessage\"></textarea></form>");
    const auto r = fill_report_form(latin1_page, page_url, "ISO-8859-1", report);
    ASSERT_TRUE(r) << r.message;
    // front() is the hidden field, because it is the first control in the form.
    EXPECT_EQ(r.value->fields.front().value, QStringLiteral("Jos\u00e9"));
    EXPECT_EQ(r.value->method, "GET");   // no method declared
}

TEST(ReportForm, IsEncodedAsTheFormDeclares)
{
    FormSubmission s;
    s.action = QUrl(QStringLiteral("https://127.0.0.1:8443/submit.php"));
    // The message has an LF, a Unicode character, and characters that some encodings escape and
    // others do not.
    s.fields = {{QStringLiteral("xname"), QStringLiteral("Ana B\u00f6hm")},
                {QStringLiteral("xmessage"), QStringLiteral("a&b=c\nd+e*f-g.h_i~")}};
    struct Case {
        const char* name;
        QByteArray method, enctype;
        const char* url;
        const char* content_type;
        QByteArray body;
    };
    // Worked through the cases: in urlencoded form a space becomes "+", ö becomes %C3%B6, LF
    // becomes %0D%0A, and & = + ~ are escaped while * - . _ stay. GET puts the same pairs in the
    // query but leaves ~ as it is. Multipart and text/plain turn LF into CR LF and keep every
    // other byte raw.
    const Case cases[] = {
        {"POST urlencoded", "POST", "application/x-www-form-urlencoded",
         "https://127.0.0.1:8443/submit.php", "application/x-www-form-urlencoded",
         "xname=Ana+B%C3%B6hm&xmessage=a%26b%3Dc%0D%0Ad%2Be*f-g.h_i%7E"},
        {"POST multipart", "POST", "multipart/form-data", "https://127.0.0.1:8443/submit.php",
         "multipart/form-data; boundary=BOUND",
         "--BOUND\r\nContent-Disposition: form-data; name=\"xname\"\r\n\r\nAna B\xc3\xb6hm\r\n"
         "--BOUND\r\nContent-Disposition: form-data; name=\"xmessage\"\r\n\r\n"
         "a&b=c\r\nd+e*f-g.h_i~\r\n--BOUND--\r\n"},
        {"POST text", "POST", "text/plain", "https://127.0.0.1:8443/submit.php", "text/plain",
         "xname=Ana B\xc3\xb6hm\r\nxmessage=a&b=c\r\nd+e*f-g.h_i~\r\n"},
        {"GET", "GET", "application/x-www-form-urlencoded",
         "https://127.0.0.1:8443/"
         "submit.php?xname=Ana+B%C3%B6hm&xmessage=a%26b%3Dc%0D%0Ad%2Be*f-g.h_i~",
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.method = c.method;
        s.enctype = c.enctype;
        // A fixed boundary makes the multipart body predictable.
        const FormRequest r = encode_form(s, "BOUND");
        EXPECT_EQ(r.method, c.method);
        // toEncoded keeps the escapes exactly as they were built, so the query can be compared
        // literally.
        EXPECT_EQ(r.url.toEncoded().toStdString(), c.url);
        EXPECT_EQ(r.content_type.toStdString(), c.content_type);
        EXPECT_EQ(r.body.toStdString(), c.body.toStdString());
    }
}
