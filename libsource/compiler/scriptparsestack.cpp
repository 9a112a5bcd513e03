// The parser's explicit stack of rule states, the node pool and tree helpers.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "compiler/scriptcompiler_internal.h"

// Drives the parse of a script from an explicit stack of rule states and keeps the resulting nodes
// and texts in one mapped memory region. ParseToken pops states and runs their rules until one
// finishes the token or an error or limit ends the parse. Texts and nodes share the region's
// moving end mark, m_used, while discarded nodes wait in a free list for reuse. Rewind makes the
// whole region available again at once, so no node or text pointer may be used after it. The tree
// helpers walk with heap work lists instead of recursion, so deep trees cannot exhaust the call
// stack.
void CScriptParseTreeNode::Clear() {
    kind = 0;
    text = CScriptNodeText();
    intValue = 0;
    scratch[0] = scratch[1] = scratch[2] = 0;  // also the vector, float value and stack level
    fileIndex = -1;
    line = 0;
    left = nullptr;
    right = nullptr;
    resultType = 0;
    resultStructureName = CScriptNodeText();
}

// One unmap releases every node and text together. The length is a single region because Reserve
// has already returned the surplus of its double-sized mapping.
CScriptParseTreeNodePool::~CScriptParseTreeNodePool() {
    if (m_region != nullptr) {
        munmap(m_region, kNodeRegionBytes);
    }
}

// Ensures that the next given number of bytes after m_used can be written. The region never moves
// once mapped, so pointers into it survive later growth. Throws std::bad_alloc when the region is
// exhausted or the system refuses.
void CScriptParseTreeNodePool::Reserve(size_t bytes) {
    if (m_region == nullptr) {
        // Twice the size, then the unaligned ends go back. Address space only, inaccessible
        // and so never counted as memory in use: Reserve makes it usable a step at a time.
        const size_t span = 2 * kNodeRegionBytes;
        void* mapped = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED) {
            throw std::bad_alloc();
        }
        const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
        // Rounds up to a multiple of the region size, which must be a power of two for the mask to
        // work. With R as that size, a mapping from 2.25R to 4.25R gives 3R: 0.75R is returned in
        // front and 0.25R behind.
        const uintptr_t aligned = (start + kNodeRegionBytes - 1) & ~(kNodeRegionBytes - 1);
        if (aligned > start) {
            munmap(mapped, aligned - start);
        }
        if (aligned + kNodeRegionBytes < start + span) {
            munmap(reinterpret_cast<void*>(aligned + kNodeRegionBytes), start + span - aligned - kNodeRegionBytes);
        }
        m_region = reinterpret_cast<char*>(aligned);
        madvise(m_region, kNodeRegionBytes, MADV_HUGEPAGE);  // a hint; small pages work as well
        m_capacity = 0;
        // The free list uses offset 0 as its end, so allocation has to start beyond it.
        if (m_used < kFirstOffset) {
            m_used = kFirstOffset;
        }
    }
    // Pages come when first written, so a compile touches only what its tree needs.
    while (m_used + bytes > m_capacity) {
        // The bound is tested before the protection changes, so a step can never reach past the
        // region into foreign address space. m_capacity rises only after success and therefore
        // always describes usable memory.
        if (m_capacity + kCommitStep > kNodeRegionBytes ||
            mprotect(m_region + m_capacity, kCommitStep, PROT_READ | PROT_WRITE) != 0) {
            throw std::bad_alloc();
        }
        m_capacity += kCommitStep;
    }
}

// Constant work apart from the text table: no page is returned and m_capacity stays, so the next
// compile writes into memory that is already usable.
void CScriptParseTreeNodePool::Rewind() {
    m_used = kFirstOffset;
    m_nodesThisCompile = 0;
    m_freeNodes = 0;
    if (m_textCount > 0) {
        // The slots hold offsets of texts that are about to be overwritten. Left in place, they
        // would make MakeText compare against unrelated bytes. The table keeps its grown size.
        std::fill(m_textSlots.begin(), m_textSlots.end(), TextSlot{0, 0});
        m_textCount = 0;
    }
}

// Pushes the node on a free list threaded through intValue as region offsets. If nodes at offsets
// 512 and then 1024 are recycled, the second holds 512 and m_freeNodes is 1024, so the last one
// returned is reused first. Children are not followed; DiscardTree collects them beforehand.
void CScriptParseTreeNodePool::Recycle(CScriptParseTreeNode* node) {
    if (IsRecycled(node)) {
        return;
    }
    // Clearing has to come first, since it would wipe both the recycled mark and the list link set
    // below.
    node->Clear();
    node->kind = kRecycledKind;
    node->intValue = static_cast<int32_t>(m_freeNodes);
    m_freeNodes = static_cast<uint32_t>(reinterpret_cast<char*>(node) - m_region);
}

// Requires a non-empty free list: m_freeNodes is not tested here, and 0 would be taken for a node.
CScriptParseTreeNode* CScriptParseTreeNodePool::TakeRecycled() {
    void* at = m_region + m_freeNodes;
    // The link is read before the new node is constructed over the same bytes, which destroys it.
    m_freeNodes = static_cast<uint32_t>(static_cast<CScriptParseTreeNode*>(at)->intValue);
    return new (at) CScriptParseTreeNode();
}

namespace {

// Equal texts must give equal hashes, but different texts may share one, so MakeText still
// compares length and characters after a match. The upper half of the product is kept because
// multiplication mixes the high bits best.
uint32_t TextHash(const char* chars, size_t length) {
    uint64_t first, last;
    ScriptTextWords(chars, length, &first, &last);
    uint64_t hash = (first ^ 0x9E3779B97F4A7C15u) * 0xFF51AFD7ED558CCDu;
    hash ^= (last + length) * 0xC4CEB9FE1A85EC53u;
    hash ^= hash >> 31;
    hash *= 0x9E3779B97F4A7C15u;
    return static_cast<uint32_t>(hash >> 32);
}

}  // namespace

// Returns a pointer to the characters, with the length stored in the four bytes before them, where
// MakeText reads it back. With a node alignment of 8, a text of 6 characters needs 4 + 6 + 1 = 11
// bytes and takes 16.
const char* CScriptParseTreeNodePool::StoreText(const char* chars, size_t length) {
    const uint32_t stored = static_cast<uint32_t>(length);
    // Length, characters and NUL, rounded up so that the nodes after the text stay aligned.
    const size_t needed = (sizeof stored + length + 1 + alignof(CScriptParseTreeNode) - 1) &
                          ~(alignof(CScriptParseTreeNode) - 1);
    if (m_used + needed > m_capacity) {
        Reserve(needed);
    }
    char* at = m_region + m_used;
    std::memcpy(at, &stored, sizeof stored);
    std::memcpy(at + sizeof stored, chars, length);
    at[sizeof stored + length] = '\0';
    m_used += needed;
    return at + sizeof stored;
}

// Doubles the table, starting at 1024 slots, so its size stays a power of two and the mask can
// replace a division. m_textRoom is half the size, 512 at first, which guarantees empty slots and
// so an end to every probe.
void CScriptParseTreeNodePool::GrowTextTable() {
    // The old table is given the same allocator because swapping vectors whose allocators differ
    // is undefined unless the allocators are swapped too.
    decltype(m_textSlots) old(m_textSlots.get_allocator());
    old.swap(m_textSlots);
    m_textSlots.assign(old.empty() ? 1024 : old.size() * 2, TextSlot{0, 0});
    m_textRoom = m_textSlots.size() / 2;
    const size_t mask = m_textSlots.size() - 1;
    for (const TextSlot& slot : old) {
        if (slot.offset != 0) {
            // The stored hash places the entry anew without reading its text. No comparison is
            // needed, as the entries are already distinct.
            size_t at = slot.hash & mask;
            while (m_textSlots[at].offset != 0) {
                at = (at + 1) & mask;
            }
            m_textSlots[at] = slot;
        }
    }
}

// The slot must be the empty one where the probe for this hash ended. The text is stored first, so
// if memory runs out the table and its count are unchanged.
CScriptNodeText CScriptParseTreeNodePool::AddText(size_t slot, uint32_t hash, const char* chars, size_t length) {
    const char* text = StoreText(chars, length);
    m_textSlots[slot] = TextSlot{static_cast<uint32_t>(text - m_region), hash};
    ++m_textCount;
    return CScriptNodeText(text);
}

// Gives equal texts one shared copy as long as the table may grow. An empty text takes no storage
// and no slot.
CScriptNodeText CScriptParseTreeNodePool::MakeText(const char* chars, size_t length) {
    if (length == 0) {
        return CScriptNodeText();
    }
    if (m_textCount >= m_textRoom) [[unlikely]] {
        // Tested only when the table is half full. From then on each call stores its own copy
        // without a lookup, so equal texts may have different addresses and sharing cannot be
        // relied on for equality.
        if (m_textCount >= kMaxSharedTexts) {
            return CScriptNodeText(StoreText(chars, length));
        }
        GrowTextTable();
    }
    const uint32_t hash = TextHash(chars, length);
    // Taken only after a possible GrowTextTable, which replaces the slot array.
    const TextSlot* slots = m_textSlots.data();
    const size_t mask = m_textSlots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const TextSlot slot = slots[at];
        // Entries are never removed singly, so an empty slot proves the text is not in the table
        // and is also where it belongs.
        if (slot.offset == 0) [[unlikely]] {
            return AddText(at, hash, chars, length);
        }
        if (slot.hash == hash) {
            const char* text = m_region + slot.offset;
            uint32_t known;
            std::memcpy(&known, text - sizeof known, sizeof known);
            if (known == length && ScriptTextsEqual(text, chars, length)) {
                return CScriptNodeText(text);
            }
        }
    }
}

// A rule result of 0 means the token is finished, a negative one is an error, and other results
// run the next state on the same token.
int32_t CScriptCompilerInternal::ParseToken() {
    const ScriptTokenContinuation continuation = ContinuationOfToken(m_tokenKind);
    for (;;) {
        if (m_parseStackTop < 0) {
            return kScriptErrorStackEmpty;
        }
        const int32_t topRule = m_parseStack[static_cast<size_t>(m_parseStackTop)].rule;
        if ((topRule >= 20 && topRule <= 31) || topRule == 33 || topRule == 9) {
            CloseEndedContinuations(continuation);
            // Closing continuations can pop states, so the stack is tested again before its top is
            // read.
            if (m_parseStackTop < 0) {
                return kScriptErrorStackEmpty;
            }
        }
        ScriptParseStackEntry& top = m_parseStack[static_cast<size_t>(m_parseStackTop)];
        // A copy, because the rule may push new states over the popped slot or make the stack
        // move.
        ScriptParseStackEntry entry = top;
        if (entry.alternative != 0 && entry.rule >= 22 && entry.rule <= 31) {
            // A run of binary levels: its tightest level is the state on top.
            entry.rule = entry.alternative;
            // One entry can stand for all levels from its rule up to its alternative. With rule 22
            // and alternative 25, successive passes take 25, 24 and 23; then the alternative
            // becomes 0 and a plain state for rule 22 remains.
            entry.alternative = 0;
            top.alternative = static_cast<int16_t>(top.alternative - 1 == top.rule ? 0 : top.alternative - 1);
            // The second node went with the popped level; the levels still in the run must not see
            // it as theirs.
            top.node2 = nullptr;
            --m_parseStackRunExtra;
        } else {
            --m_parseStackTop;
        }
        // Rules 0 to 10, 13 and 14 are the statement rules.
        const bool statementRule = ((uint32_t{0x67FF} >> (entry.rule & 31)) & 1) != 0 && entry.rule < 16;
        // The mask alone would misjudge rules above 31: rule 33 wraps to bit 1, which is set, and
        // only the test against 16 sends it to the expression rules.
        const int32_t result = statementRule ? RunStatementRule(entry) : RunExpressionRule(entry);
        if (result < 0) {
            // The popped entry's nodes are still reachable for the abort.
            PushState(entry.rule, entry.alternative, entry.step, entry.node1);
            // PushState takes only the first node, so the second is restored here. The stack is
            // indexed afresh because pushing may have moved it, leaving the earlier reference
            // invalid.
            m_parseStack[m_parseStackTop].node2 = entry.node2;
            return result;
        }
        // Limits on stack entries and nodes keep hostile sources to bounded memory.
        if (ParseDepth() > m_parseStackLimit || m_nodePool.OverLimit() || result == kParseLimitReached) {
            // Checked before the finished result, so a token that completes while exceeding a
            // limit still fails. A rule's own error code has already been returned above.
            return kScriptErrorSyntax;
        }
        if (result == 0) {
            return 0;
        }
    }
}

// Returns the position of the include slot's file name in m_fileNames, ignoring case and adding
// the name if it is new. The result is -1 when the name is new and the table is full.
int32_t CScriptCompilerInternal::FindNodeFileIndex(int32_t slot) {
    const std::string& fileName = m_includeStack[slot].name;
    int32_t index = -1;
    // The table only grows and holds no two names equal but for case, so a name once found
    // keeps its index until the include slot is given another name.
    for (size_t i = 0; i < m_fileNames.size(); ++i) {
        const std::string& known = m_fileNames[i];
        bool equal = known.size() == fileName.size();
        for (size_t c = 0; equal && c < known.size(); ++c) {
            equal = std::tolower(static_cast<unsigned char>(known[c])) ==
                    std::tolower(static_cast<unsigned char>(fileName[c]));
        }
        if (equal) {
            index = static_cast<int32_t>(i);
            break;
        }
    }
    // A full table is reported by the lexer when this token ends.
    if (index < 0 && static_cast<int32_t>(m_fileNames.size()) < kFileNameTableSize) {
        m_fileNames.push_back(fileName);
        index = static_cast<int32_t>(m_fileNames.size() - 1);
    }
    // The answer is remembered together with its slot, and -1 is remembered too.
    m_lastFileNameIndex = index;
    m_lastFileNameSlot = slot;
    return index;
}

// Being trivially copyable matters as well: mremap relocates the states as raw bytes and runs no
// constructor.
static_assert(std::is_trivially_copyable_v<ScriptParseStackEntry> && std::is_aggregate_v<ScriptParseStackEntry>,
              "states live in mapped memory, whose zero bytes are cleared states");

CScriptParseStack::~CScriptParseStack() {
    if (m_entries != nullptr) {
        munmap(m_entries, m_reservedBytes);
    }
}

// Only grows; a smaller count changes nothing. Growth may move the entries, so references into the
// stack do not survive it.
void CScriptParseStack::resize(size_t count) {
    if (count <= m_size) {
        return;
    }
    if (count > m_reservedBytes / sizeof(ScriptParseStackEntry)) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // At least doubling the reservation keeps the number of remappings small. The byte count
        // is then rounded up to whole pages: with 4096-byte pages, 5000 bytes become 8192.
        const size_t entries = std::max({count, kFirstReservation, 2 * m_reservedBytes / sizeof(ScriptParseStackEntry)});
        const size_t bytes = (entries * sizeof(ScriptParseStackEntry) + page - 1) & ~(page - 1);
        // Fresh anonymous pages read as zero, which is a cleared state; a move keeps the pages.
        void* mapped = m_entries == nullptr
                           ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)
                           : mremap(m_entries, m_reservedBytes, bytes, MREMAP_MAYMOVE);
        // A failed mremap leaves the old mapping intact, and the members have not been changed
        // yet, so the stack stays valid when this throws.
        if (mapped == MAP_FAILED) {
            throw std::bad_alloc();
        }
        m_entries = static_cast<ScriptParseStackEntry*>(mapped);
        m_reservedBytes = bytes;
    }
    m_size = count;
}

void CScriptCompilerInternal::GrowParseStack() {
    // Makes room for one more state. With 1024 entries and the top at 1023, the next push would
    // need index 1024, so the size becomes 2048.
    if (m_parseStackTop + 1 >= static_cast<int32_t>(m_parseStack.size())) {
        m_parseStack.resize(m_parseStack.empty() ? 1024 : m_parseStack.size() * 2);
    }
    m_parseStackRoom = static_cast<int32_t>(m_parseStack.size());
}

// Each work item carries the address of the link that will receive the copy. Those addresses stay
// valid because pool nodes do not move. A node reachable by two paths is copied twice.
CScriptParseTreeNode* CScriptCompilerInternal::CopySubtree(CScriptParseTreeNode* node) {
    if (node == nullptr) {
        return nullptr;
    }
    // Explicit stack of (source, copy) pairs: trees can be far deeper than the call stack.
    CScriptParseTreeNode* root = nullptr;
    std::vector<std::pair<CScriptParseTreeNode*, CScriptNodeLink*>> work;  // null slot: the root
    work.emplace_back(node, nullptr);
    while (!work.empty()) {
        auto [source, slot] = work.back();
        work.pop_back();
        if (m_nodePool.OverLimit()) {
            // The result is then a partial tree, or null if the limit was already passed at the
            // start.
            break;  // the parse fails with the limit error after this rule
        }
        CScriptParseTreeNode* copy = m_nodePool.Allocate();
        *copy = *source;
        // The assignment copied the source's links. Cutting them keeps an unfinished copy from
        // sharing children with the original.
        copy->left = nullptr;
        copy->right = nullptr;
        if (slot == nullptr) {
            root = copy;
        } else {
            *slot = copy;
        }
        if (source->left != nullptr) {
            work.emplace_back(source->left, &copy->left);
        }
        if (source->right != nullptr) {
            work.emplace_back(source->right, &copy->right);
        }
    }
    return root;
}

void CScriptCompilerInternal::FreeTree(CScriptParseTreeNode* node) {
    if (node == nullptr) {
        return;
    }
    // Cleared nodes have no children, so a node reached twice ends the walk there.
    std::vector<CScriptParseTreeNode*> work;
    work.push_back(node);
    while (!work.empty()) {
        CScriptParseTreeNode* current = work.back();
        work.pop_back();
        if (current->left != nullptr) {
            work.push_back(current->left);
        }
        if (current->right != nullptr) {
            work.push_back(current->right);
        }
        // Comes after the children are queued, because resetting the node loses its links.
        ResetNode(current);
    }
}

void CScriptCompilerInternal::DiscardTree(CScriptParseTreeNode* node) {
    // As FreeTree, and the nodes go back to the pool; a node reached twice is taken back once.
    std::vector<CScriptParseTreeNode*> work;
    if (node != nullptr) {
        work.push_back(node);
    }
    while (!work.empty()) {
        CScriptParseTreeNode* current = work.back();
        work.pop_back();
        // A node can be queued twice before its first visit, so the mark is tested when it is
        // taken off the list, not when it is added.
        if (CScriptParseTreeNodePool::IsRecycled(current)) {
            continue;
        }
        if (current->left != nullptr) {
            work.push_back(current->left);
        }
        if (current->right != nullptr) {
            work.push_back(current->right);
        }
        m_nodePool.Recycle(current);
    }
}

// Appends in constant time through m_lastGlobalCell. The declaration must not be null, as its line
// is read. The section is created together with its first cell, and both members must be reset
// together, or a new list would be attached to an old cell.
int32_t CScriptCompilerInternal::AppendGlobal(CScriptParseTreeNode* declaration) {
    if (m_globalSection == nullptr) {
        m_globalSection = NewNode(kGlobalSection, nullptr, nullptr);
    }
    CScriptParseTreeNode* cell = NewNode(kStatementCell, declaration, nullptr);
    cell->line = declaration->line;
    if (m_lastGlobalCell == nullptr) {
        m_globalSection->right = cell;
    } else {
        m_lastGlobalCell->right = cell;
    }
    m_lastGlobalCell = cell;
    return 0;
}

// Control statements and blocks get their own cell kind, which is not given a line here. Other
// statements pass their line to the cell, and a null statement gives an empty cell.
CScriptParseTreeNode* CScriptCompilerInternal::WrapStatement(CScriptParseTreeNode* statement) {
    if (statement != nullptr &&
        (statement->kind == kCompoundStatement || statement->kind == kIfStatement ||
         statement->kind == kWhileStatement || statement->kind == kDoStatement ||
         statement->kind == kSwitchStatement || statement->kind == kForStatement)) {
        return NewNode(kCompoundStatementCell, statement, nullptr);
    }
    CScriptParseTreeNode* cell = NewNode(kStatementCell, statement, nullptr);
    if (statement != nullptr) {
        cell->line = statement->line;
    }
    return cell;
}

bool CScriptCompilerInternal::IsNotAssignable(const CScriptParseTreeNode* node) const {
    if (node == nullptr) {
        return true;
    }
    if (node->kind == kIdentifier) {
        return false;
    }
    if (node->kind != kFieldAccess) {
        return true;
    }
    // Follows the left links down to the object being accessed. For a.b.c the outer access leads
    // to a.b and then to a, an identifier, so the whole expression can be assigned to.
    for (const CScriptParseTreeNode* object = node->left; object != nullptr; object = object->left) {
        if (object->kind == kIdentifier) {
            return false;
        }
    }
    return true;
}

// Only keeps the name and returns the code; reporting is left to the caller's error path.
int32_t CScriptCompilerInternal::RecordUndefinedName(const CScriptParseTreeNode* node) {
    m_undefinedName = node->text;
    return kScriptErrorUndefinedName;
}
