#pragma once
// CFastList: a doubly linked list with an end sentinel (which holds no
// element) present from construction; an empty list has its header on the
// sentinel. CThreadFastList: a locked queue of such a list that a consumer
// takes over in one piece.
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

template <class T>
struct CFastListNode {
  CFastListNode* m_pLast = nullptr;
  CFastListNode* m_pNext = nullptr;
  T m_value{};
};

template <class T>
class CFastList {
 public:
  using Node = CFastListNode<T>;

  class iterator {
   public:
    explicit iterator(Node* node = nullptr) : m_pNode(node) {}
    T& value() const { return m_pNode->m_value; }
    T& operator*() const { return m_pNode->m_value; }
    iterator& operator++() {
      m_pNode = m_pNode->m_pNext;
      return *this;
    }
    bool operator==(const iterator&) const = default;
    Node* m_pNode;
  };

  CFastList() : m_pHeader(new Node), m_pEnd(m_pHeader), m_pEndItera(m_pEnd) {}
  ~CFastList() {
    clear();
    delete m_pEnd;
  }
  CFastList(const CFastList&) = delete;
  CFastList& operator=(const CFastList&) = delete;
  CFastList(CFastList&& other) noexcept : CFastList() { swap(other); }
  CFastList& operator=(CFastList&& other) noexcept {
    swap(other);
    return *this;
  }

  void push_back(T value) {
    auto node = std::make_unique<Node>();
    node->m_value = std::move(value);
    push_back(std::move(node));
  }
  // The list takes the node over.
  void push_back(std::unique_ptr<Node> node) {
    Node* n = node.release();
    n->m_pNext = m_pEnd;
    n->m_pLast = m_pEnd->m_pLast;
    if (n->m_pLast) {
      n->m_pLast->m_pNext = n;
    } else {
      m_pHeader = n;
    }
    m_pEnd->m_pLast = n;
    ++m_nCount;
  }

  int32_t size() const { return m_nCount; }
  bool empty() const { return m_nCount == 0; }
  // On an empty list both read the sentinel's (default) element.
  T& front() { return m_pHeader->m_value; }
  T& back() { return m_nCount ? m_pEnd->m_pLast->m_value : m_pEnd->m_value; }
  Node* front_ptr() { return m_pHeader; }
  Node* back_ptr() { return m_pEnd; }

  void pop_front() {
    if (m_nCount) Unlink(m_pHeader);
  }
  void pop_back() {
    if (m_nCount) Unlink(m_pEnd->m_pLast);
  }
  void clear() {
    while (m_nCount) Unlink(m_pHeader);
  }
  void swap(CFastList& other) noexcept {
    std::swap(m_pHeader, other.m_pHeader);
    std::swap(m_pEnd, other.m_pEnd);
    std::swap(m_pEndItera, other.m_pEndItera);
    std::swap(m_nCount, other.m_nCount);
  }

  iterator begin() { return iterator(m_pHeader); }
  iterator end() { return m_pEndItera; }
  // Nothing for the end iterator. Returns the iterator on the next node.
  iterator erase(iterator it) {
    if (it == m_pEndItera || !it.m_pNode) return it;
    iterator next(it.m_pNode->m_pNext);
    Unlink(it.m_pNode);
    return next;
  }

 private:
  void Unlink(Node* n) {
    if (n->m_pLast) {
      n->m_pLast->m_pNext = n->m_pNext;
    } else {
      m_pHeader = n->m_pNext;
    }
    n->m_pNext->m_pLast = n->m_pLast;
    delete n;
    --m_nCount;
  }

  Node* m_pHeader;
  Node* m_pEnd;
  iterator m_pEndItera;
  int32_t m_nCount = 0;
};

template <class T>
class CThreadFastList {
 public:
  // Appends unless maximum > 0 and that many are already queued; returns
  // whether the value was kept.
  bool push_back(T value, int32_t maximum) {
    std::lock_guard lock(m_Lock);
    if (maximum > 0 && m_List.size() >= maximum) return false;
    m_List.push_back(std::move(value));
    return true;
  }
  // Hands everything queued so far, in order, to `list` (which must belong
  // to the calling thread); the queue goes on empty.
  void pop_list(CFastList<T>& list) {
    list.clear();
    std::lock_guard lock(m_Lock);
    m_List.swap(list);
  }

 private:
  std::mutex m_Lock;             // guards m_List
  CFastList<T> m_List;
};
