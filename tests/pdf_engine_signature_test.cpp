// Whether a document looks signed: corpus files and small made documents, one per rule.
#include <gtest/gtest.h>

#include <functional>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf_engine/stamp_writer.hpp"
#include "pdf_engine_test_support.hpp"

namespace tavrel::engine_test {
namespace {

// A one-page document whose catalogue gets /AcroForm from `make_form`.
std::string write_form_fixture(const TempDir& dir, const std::string& name,
                               const std::function<QPDFObjectHandle(QPDF&)>& make_form) {
    // Starts from an empty document, so the only thing that differs between cases is the /AcroForm
    // entry.
    QPDF pdf;
    pdf.emptyPDF();
    auto page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] /Resources << >> >>");
    QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
    // Whatever the maker returns goes in as it is, direct or indirect, dictionary or not, so a
    // case can hand the detector a malformed form.
    pdf.getRoot().replaceKey("/AcroForm", make_form(pdf));
    std::string path = dir.file(name);
    QPDFWriter writer(pdf, path.c_str());
    writer.write();
    return path;
}

// Each corpus file is paired with the answer detect_digital_signatures must give. Damaged,
// encrypted and absent files are all expected to read as unsigned.
TEST(PdfEngineSignatures, CorpusFiles) {
    struct Case {
        const char* file;
        bool signed_;
    } cases[] = {
        {"signed-two-signatures.pdf", true},   {"signed-reason.pdf", true},
        {"signed-linearized-letter.pdf", true}, {"signed-no-subfilter.pdf", true},
        {"sigflags-appendonly-f1040.pdf", true}, {"acroform-text.pdf", false},
        {"acroform-mixed-pdflatex.pdf", false}, {"letter-minimal.pdf", false},
        {"broken-trailer-unterminated.pdf", false}, {"encrypted-userpw-1234.pdf", false},
        {"does-not-exist.pdf", false},
    };
    for (const auto& c : cases) EXPECT_EQ(detect_digital_signatures(corpus(c.file)), c.signed_) << c.file;
}

// By these cases, a positive integer /SigFlags or a top-level /Sig field is enough to count as
// signed. A signature only inside /Kids, a real or negative /SigFlags, an /FT held by reference,
// or a form that is not a dictionary is not enough.
TEST(PdfEngineSignatures, FormDictionaryRules) {
    TempDir dir;
    // Turns form text into a maker that ignores the document and parses the text as a direct
    // object; the captured literal outlives the lambda.
    auto direct = [](const char* text) { return [text](QPDF&) { return QPDFObjectHandle::parse(text); }; };
    struct Case {
        const char* name;
        std::function<QPDFObjectHandle(QPDF&)> form;
        bool signed_;
    } cases[] = {
        {"sigflags-only", direct("<< /SigFlags 3 >>"), true},
        {"sigflags-zero-sig-field", direct("<< /SigFlags 0 /Fields [ << /FT /Sig /T (s) >> ] >>"), true},
        {"text-fields", direct("<< /Fields [ << /FT /Tx /T (a) >> ] >>"), false},
        {"sig-only-in-kids", direct("<< /Fields [ << /T (p) /Kids [ << /FT /Sig /T (k) >> ] >> ] >>"), false},
        {"sigflags-real", direct("<< /SigFlags 1.0 >>"), false},
        {"sigflags-negative", direct("<< /SigFlags -1 >>"), false},
        {"indirect-form",
         [](QPDF& pdf) {
             // Both the field and the form are indirect here, so detection has to follow
             // references to reach /Fields and the field in it.
             auto field = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /FT /Sig /T (s) >>"));
             auto form = QPDFObjectHandle::newDictionary();
             auto fields = QPDFObjectHandle::newArray();
             fields.appendItem(field);
             form.replaceKey("/Fields", fields);
             return pdf.makeIndirectObject(form);
         },
         true},
        {"ft-by-reference",
         [](QPDF& pdf) {
             auto field = QPDFObjectHandle::newDictionary();
             // /FT points at an indirect name object, and the case expects that not to count as a
             // signature field.
             field.replaceKey("/FT", pdf.makeIndirectObject(QPDFObjectHandle::newName("/Sig")));
             auto form = QPDFObjectHandle::newDictionary();
             auto fields = QPDFObjectHandle::newArray();
             fields.appendItem(field);
             form.replaceKey("/Fields", fields);
             return form;
         },
         false},
        {"form-not-dictionary", direct("[ /SigFlags 3 ]"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detect_digital_signatures(write_form_fixture(dir, std::string(c.name) + ".pdf", c.form)), c.signed_)
            << c.name;
}

}  // namespace
}  // namespace tavrel::engine_test
