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
    // The innermost page shown: the hosted page, or the page nested in it
    // (and so on down).
    Tmain* currentPage() const;

signals:
    void pageChanged(Tmain* page);

private:
    QPointer<Tmain> m_hosted;
};
