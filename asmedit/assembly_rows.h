#pragma once

#include "asm/assembler.h"
#include "platform/listing_rows.h"

#include <memory>

namespace asmedit {

// The listing pane's rows of an assembly, made from its records when they are shown;
// its error rows are the marked ones.
class AssemblyRows : public platform::ListingRows {
public:
    explicit AssemblyRows(std::shared_ptr<const assembler::Assembly> assembly)
        : m_assembly(std::move(assembly))
    {
    }
    int row_count() const override;
    void row(int row, std::string& out) const override;
    std::string text() const override;
    bool marked(int row) const override;
    int next_marked(int row) const override;

private:
    std::shared_ptr<const assembler::Assembly> m_assembly;
};

}   // namespace asmedit
