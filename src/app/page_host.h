#pragma once

#include <QPointer>
#include <QWidget>

class Tmain;

// The panel that shows one page at a time. Hosting a page destroys the one
// shown before, with every page nested in it.
class PageHost final : public QWidget {
    Q_OBJECT
public:
    explicit PageHost(QWidget* parent = nullptr);

    // Takes ownership of page and shows it in the panel.
    void host(Tmain* page);
    // Destroys the hosted page (and its nested pages) at once.
    void clear();

    Tmain* hostedPage() const { return m_hosted; }
    // The innermost page shown: the hosted page, or a page nested in it that
    // made itself current.
    Tmain* currentPage() const { return m_current ? m_current.data() : m_hosted.data(); }
    void setCurrentPage(Tmain* page) { m_current = page; }

signals:
    void pageChanged(Tmain* page);

private:
    QPointer<Tmain> m_hosted;
    QPointer<Tmain> m_current;
};
