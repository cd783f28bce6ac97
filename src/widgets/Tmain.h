#pragma once

#include <QDialog>
#include <QPointer>

class QKeyEvent;

struct AppContext;

// Base of the pages. A page is either embedded borderless in a host panel
// (CreateInPanel) or shown on its own as a modal dialog.
class Tmain : public QDialog {
    Q_OBJECT
public:
    // A page shown as an ordinary (modal) window.
    Tmain(AppContext& ctx, QWidget* owner);

    bool embedded() const { return m_embedded; }
    QWidget* hostPanel() const { return m_hostPanel; }

    // Makes this page fill the panel, without border, as its child.
    void CreateInPanel(QWidget* panel);

    // The page nested in this one that is shown now, if any: a page that
    // hosts pages of its own names the one it shows.
    virtual Tmain* nestedPage() const { return nullptr; }

    // Cancels a page shown on its own; an embedded page stays.
    void reject() override;

protected:
    // An embedded page has no one to hand Esc back to: it would only hide
    // itself inside its panel. On its own it keeps Esc = cancel.
    void keyPressEvent(QKeyEvent* event) override;

    AppContext& m_ctx;

private:
    bool m_embedded = false;
    QPointer<QWidget> m_hostPanel;
};
